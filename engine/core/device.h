#pragma once
// Device and system services. Main thread.
#include <atomic>
#include <memory>
#include <string>

namespace engine {

// One run of the URL opener. The waiter publishes the program's exit status once it has ended;
// the main thread polls `done` once a frame (0: the opener handled the address; 127: it could
// not be run; 128 + n: killed by signal n).
struct UrlOpening {
  std::atomic<bool> done{false};
  std::atomic<int> exitStatus{-1};
};

enum class ScreenOrientation { Portrait, Landscape };
enum class NetworkReachability { NotReachable, ReachableViaLocalArea };

class Device {
 public:
  // Screen (window) size in pixels, kept up to date by the window system.
  static int ScreenWidth();
  static int ScreenHeight();
  static void SetScreenSize(int width, int height);
  static ScreenOrientation Orientation();

  // Megabytes the program may use (SystemMemory: physical memory or the cgroup limit).
  static int SystemMemoryMB();
  static std::string Platform() { return "linux"; }
  static bool IsDevelopmentBuild();
  // Lower-case language code ("en" for "en_GB.UTF-8") of the message locale (LC_ALL, LC_MESSAGES,
  // LANG) or, unless that locale is "C"/"POSIX", of the first entry of LANGUAGE; "en" when unset.
  static std::string SystemLanguage();
  // Upper-case region of the same locale ("BR" for "pt_BR.UTF-8"); empty when it names none.
  static std::string SystemRegion();
  // A network interface other than loopback is up.
  static NetworkReachability InternetReachability();

  static void Quit(int exitStatus = 0);
  // Opens http(s) and mailto addresses in the system's browser (xdg-open, no shell). False when refused.
  static bool OpenURL(const std::string& url);
  // The same, watched: the opener's exit status arrives in the result (see UrlOpening); nullptr
  // when the address is refused or the program cannot be started.
  static std::shared_ptr<const UrlOpening> OpenURLWatched(const std::string& url);
  // The program that gets the address as its one argument ("xdg-open"); tests put a fake there.
  static void SetUrlOpener(std::string program);
  static std::string UrlOpener();
  static void SetKeepScreenAwake(bool awake);
  static bool KeepScreenAwake();
  static bool runInBackground;
};

}  // namespace engine
