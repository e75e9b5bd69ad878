#pragma once
// Device and system services. Main thread.
#include <string>

namespace engine {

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
  // A network interface other than loopback is up.
  static NetworkReachability InternetReachability();

  static void Quit(int exitStatus = 0);
  // Opens http(s) and mailto addresses in the system's browser (xdg-open, no shell). False when refused.
  static bool OpenURL(const std::string& url);
  static void SetKeepScreenAwake(bool awake);
  static bool KeepScreenAwake();
  static bool runInBackground;
};

}  // namespace engine
