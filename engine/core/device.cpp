/*
 * Answers questions about the machine and passes requests to it: window size, locale, network, the
 * browser and the screen saver. Window size, opener and keep-awake wish are kept in file-level
 * variables. Opening an address starts the opener program and leaves a background job to wait for
 * its exit and fill in the shared result that the caller holds.
 */
#include "engine/core/device.h"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/core/background_threads.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/system_memory.h"

extern char** environ;

namespace engine {
namespace {
int g_width = 1280;
int g_height = 720;
bool g_keepAwake = false;
std::mutex g_openerMutex;
std::string g_opener = "xdg-open";
}  // namespace

bool Device::runInBackground = true;

int Device::ScreenWidth() { return g_width; }
int Device::ScreenHeight() { return g_height; }
void Device::SetScreenSize(int width, int height) {
  g_width = width;
  g_height = height;
}
ScreenOrientation Device::Orientation() {
  // A square counts as landscape.
  return g_width >= g_height ? ScreenOrientation::Landscape : ScreenOrientation::Portrait;
}

int Device::SystemMemoryMB() { return SystemMemory::MegaBytes(); }

bool Device::IsDevelopmentBuild() {
#ifdef NDEBUG
  // Only the variable's presence counts, so an empty value or "0" turns it on as well.
  return std::getenv("TWINDECK_DEVELOPMENT") != nullptr;
#else
  return true;
#endif
}

namespace {

// As gettext reads it: the message locale is the first of LC_ALL, LC_MESSAGES and LANG that is
// set; "C" or "POSIX" there means untranslated (empty here) whatever LANGUAGE says; otherwise the
// first entry of the LANGUAGE list comes first.
std::string MessageLocale() {
  auto env = [](const char* name) -> std::string {
    const char* v = std::getenv(name);
    return v ? v : "";
  };
  std::string locale;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = env(var);
    if (!locale.empty()) break;
  }
  if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return {};
  const std::string list = env("LANGUAGE");
  // "de:en" gives "de"; without a colon the whole value is taken.
  const std::string first = list.substr(0, list.find(':'));
  std::string chosen = first.empty() ? locale : first;
  if (chosen == "C" || chosen == "POSIX") return {};
  return chosen;
}

}  // namespace

std::string Device::SystemRegion() {
  const std::string chosen = MessageLocale();
  const auto underscore = chosen.find('_');
  if (underscore == std::string::npos) return {};
  // For "pt_BR.UTF-8" the underscore is at 2 and the dot at 5, so 5 - 2 - 1 = 2 letters give "BR".
  // With no dot or @ the length is huge and substr stops at the end of the text.
  std::string region = chosen.substr(underscore + 1, chosen.find_first_of(".@", underscore) - underscore - 1);
  for (char& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return region;
}

std::string Device::SystemLanguage() {
  const std::string chosen = MessageLocale();
  if (chosen.empty()) return "en";
  // "zh-Hant" and "zh_TW.UTF-8" both give "zh".
  std::string code = chosen.substr(0, chosen.find_first_of("_.@-"));
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return code.empty() ? "en" : code;
}

NetworkReachability Device::InternetReachability() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool up = false;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // Interfaces without an address come with a null ifa_addr, which must be skipped before its
    // family is read. A match tells that an interface is up, not that a host answers.
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
    if (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6) up = true;
  }
  freeifaddrs(list);
  return up ? NetworkReachability::ReachableViaLocalArea : NetworkReachability::NotReachable;
}

void Device::Quit(int exitStatus) {
  if (Engine* e = Engine::Instance()) e->AskToQuit(exitStatus);
}

bool Device::OpenURL(const std::string& url) { return OpenURLWatched(url) != nullptr; }

std::shared_ptr<const UrlOpening> Device::OpenURLWatched(const std::string& url) {
  const bool allowed = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 || url.rfind("mailto:", 0) == 0;
  if (!allowed) {
    Log::Warning("OpenURL refused an address that is not http, https or mailto: " + url);
    return nullptr;
  }
  // A copy, so argv stays valid if SetUrlOpener runs meanwhile.
  const std::string program = UrlOpener();
  // The address is one argument of the opener; no shell ever sees it.
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    Log::Error("OpenURL: " + program + " could not be started");
    return nullptr;
  }
  auto opening = std::make_shared<UrlOpening>();
  // Reaped in the background so no zombie is left and no frame waits for the browser. The
  // program's exit does not wait for an opener still running: the system reaps it then.
  BackgroundThreads::Start([pid, opening] {
    int status = 0;
    pid_t reaped = 0;
    // waitpid returns 0 while the opener runs. Polling every 10 ms instead of blocking lets the
    // job notice Stopping(); it then leaves without setting done.
    while ((reaped = waitpid(pid, &status, WNOHANG)) == 0) {
      if (BackgroundThreads::Stopping()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // 127 stands when the opener could not be reaped. A signal adds 128, so an opener ended by
    // signal 15 gives 143.
    int code = 127;
    if (reaped == pid) {
      if (WIFEXITED(status))
        code = WEXITSTATUS(status);
      else if (WIFSIGNALED(status))
        code = 128 + WTERMSIG(status);
    }
    // Stored before done, so that whoever sees done set finds the final status.
    opening->exitStatus.store(code);
    opening->done.store(true);
  });
  return opening;
}

void Device::SetUrlOpener(std::string program) {
  std::lock_guard lock(g_openerMutex);
  g_opener = program.empty() ? "xdg-open" : std::move(program);
}

std::string Device::UrlOpener() {
  std::lock_guard lock(g_openerMutex);
  return g_opener;
}

void Device::SetKeepScreenAwake(bool awake) {
  g_keepAwake = awake;
  // SDL is told only while its video part is running; the wish is remembered either way.
  if (SDL_WasInit(SDL_INIT_VIDEO)) awake ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
}

bool Device::KeepScreenAwake() { return g_keepAwake; }

}  // namespace engine
