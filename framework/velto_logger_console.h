#pragma once
// The in-app log console: collects log lines into two short lists (every line, and repeated lines
// collapsed with a count) and draws them over the app in the GUI pass, shown and hidden by a key
// (back-quote) or by shaking the device. It lives on the node "VeltoLogger", survives scene
// changes and is a single instance. Started by the plugin host, which hands it its settings
// through the `cc` statics.
//
// Threads: the lists, the settings and the component are main-thread only. Lines logged on other
// threads wait in a queue that the main thread drains once a frame (DrainQueued); Collect and
// the log tap may be called from any thread.
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/gui/gui_style.h"
#include "engine/input/key.h"
#include "engine/ui/rect.h"
#include "framework/velto_logger.h"

namespace framework {

class VeltoLoggerConsole : public engine::Component {
 public:
  static constexpr std::size_t kMaxLines = 30;
  static constexpr const char* kNodeName = "VeltoLogger";

  struct Log {
    std::string timestamp;  // "[" + date-time + "] " or empty
    std::string message;    // the line without its time stamp
    std::string stackTrace;
    LogKind type = LogKind::Info;
    int logCount = 1;  // collapsed list: entries of `logs` with this message and stack trace
  };
  enum class WindowSize { FullScreen = 0, HalfSize = 1 };

  static VeltoLoggerConsole* Instance;
  static std::optional<std::vector<Log>> logs;
  static std::optional<std::vector<Log>> collapsedLogs;
  // Set by the plugin host: it supplies the settings / it has finished starting. Read on any thread.
  static std::atomic<bool> customCodeEnable;
  static std::atomic<bool> customCodeIsInit;
  static bool ccEnableConsole;
  static int ccFontSize;
  static bool ccUseTimestamp;
  static bool ccLightweightConsole;
  static engine::Key ccToggleKey;
  static float ccShakeAcceleration;
  // The live console shows time stamps: loggers put one in front of their lines. Any thread.
  static std::atomic<bool> timestampLines;

  // Settings, taken from the `cc` statics while the host supplies them.
  bool enableConsole = false;
  int fontSize = 25;
  bool useTimestamp = false;
  bool lightweight = false;
  engine::Key toggleKey = engine::Key::BackQuote;
  float shakeAcceleration = 5.0f;  // squared acceleration in g squared above which a shake toggles

  // View state.
  bool visible = false;
  bool isCollapsed = false;
  bool showStackTrace = false;
  WindowSize windowSize = WindowSize::FullScreen;
  engine::Vec2 scrollPosition;
  engine::Rect windowRect;
  engine::Rect titleBarRect;
  float bannerSpace = 0;

  static void ClearLogs();
  // The host is starting: its loggers feed the lists directly.
  static bool HostStarting() { return customCodeEnable && !customCodeIsInit; }
  // Hands a line to HandleLog now on the main thread, else queues it for DrainQueued. Any thread.
  static void Collect(const std::string& text, const std::string& stackTrace, LogKind kind);
  // Main thread: HandleLog for every queued line, in order.
  static void DrainQueued();
  // Subscribes the console's tap to the platform log once (main thread, best before any worker
  // thread logs). The tap collects lines only while a console is attached (shown).
  static void InstallLogTap();
  static bool attached() { return attached_; }
  // Lines a logger is feeding directly, on this thread, are not collected again by the tap.
  class DirectFeed {
   public:
    DirectFeed();
    ~DirectFeed();
    DirectFeed(const DirectFeed&) = delete;
    DirectFeed& operator=(const DirectFeed&) = delete;
  };
  // Forgets lists, queue, settings copies and the instance (tests).
  static void ResetState();

  void Awake() override;
  void Update() override;
  void OnGUI() override;
  void OnDestroy() override;

 private:
  static void Attach(bool on);
  void TakeHostSettings();
  void DrawLines();
  void DrawButtons();
  void LayoutWindow(int screenWidth, int screenHeight);

  // A scroll request beyond any end: the view clamps it to its end.
  static constexpr float kToTheEnd = 1e9f;

  static std::atomic<bool> attached_;
  bool followNewest_ = true;  // the lines view stays at its end as lines arrive
  float lastScrollEnd_ = 0;   // how far the view could scroll at the end of the last frame
  engine::GuiImage checkboxFalse_;
  engine::GuiImage checkboxTrue_;
};

}  // namespace framework
