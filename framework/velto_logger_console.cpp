/*
 * Log lines reach the console through a tap on the platform log, which passes them to Collect
 * while a console is attached. Collect hands main-thread lines straight to VeltoLogger::HandleLog
 * and queues those of other threads. Once a frame Update copies the host's settings, drains that
 * queue and handles the toggle, and OnGUI then draws the lists. Only the component that Instance
 * points to does this work; a duplicate stays idle.
 */
#include "framework/velto_logger_console.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/single_instance.h"
#include "engine/gui/gui.h"
#include "engine/input/input.h"

namespace framework {
namespace {

// Static initialisation runs on the process's main thread.
const std::thread::id g_mainThread = std::this_thread::get_id();
// Counts the DirectFeed objects alive on this thread, so they may nest. Other threads' lines still
// pass the tap meanwhile.
thread_local int t_directFeed = 0;
constexpr std::size_t kMaxQueued = 1024;

struct Queued {
  std::string text, stackTrace;
  LogKind kind;
};

struct Queue {
  std::mutex mutex;
  std::deque<Queued> lines;
};
// Built on first use, so a line logged while other static objects are being initialised already
// finds a queue.
Queue& TheQueue() {
  static Queue queue;
  return queue;
}

LogKind KindOf(engine::LogLevel level) {
  switch (level) {
    case engine::LogLevel::Warning:
      return LogKind::Warning;
    case engine::LogLevel::Error:
      return LogKind::Error;
    case engine::LogLevel::Exception:
      return LogKind::Exception;
    case engine::LogLevel::Info:
      break;
  }
  return LogKind::Info;
}

// Assert and Info fall to the default and show white.
engine::Color ColourOf(LogKind kind) {
  switch (kind) {
    case LogKind::Error:
    case LogKind::Exception:
      return {1, 0, 0, 1};
    case LogKind::Warning:
      return {1, 0.92f, 0.016f, 1};
    default:
      return engine::Color::White();
  }
}

}  // namespace

VeltoLoggerConsole* VeltoLoggerConsole::Instance = nullptr;
std::optional<std::vector<VeltoLoggerConsole::Log>> VeltoLoggerConsole::logs;
std::optional<std::vector<VeltoLoggerConsole::Log>> VeltoLoggerConsole::collapsedLogs;
std::atomic<bool> VeltoLoggerConsole::customCodeEnable{false};
std::atomic<bool> VeltoLoggerConsole::customCodeIsInit{false};
// ResetState repeats these starting values, and the component's own fields start with the same
// ones; change them together.
bool VeltoLoggerConsole::ccEnableConsole = false;
int VeltoLoggerConsole::ccFontSize = 25;
bool VeltoLoggerConsole::ccUseTimestamp = false;
bool VeltoLoggerConsole::ccLightweightConsole = false;
engine::Key VeltoLoggerConsole::ccToggleKey = engine::Key::BackQuote;
float VeltoLoggerConsole::ccShakeAcceleration = 5.0f;
std::atomic<bool> VeltoLoggerConsole::timestampLines{false};
std::atomic<bool> VeltoLoggerConsole::attached_{false};

VeltoLoggerConsole::DirectFeed::DirectFeed() { ++t_directFeed; }
VeltoLoggerConsole::DirectFeed::~DirectFeed() { --t_directFeed; }

// Empties the lists but keeps them existing, whereas Update drops them altogether when the console
// is disabled.
void VeltoLoggerConsole::ClearLogs() {
  if (logs) logs->clear();
  if (collapsedLogs) collapsedLogs->clear();
}

// A queued line gets into the lists at the next drain, so it can stand after main-thread lines
// that were logged later than it.
void VeltoLoggerConsole::Collect(const std::string& text, const std::string& stackTrace, LogKind kind) {
  if (std::this_thread::get_id() == g_mainThread) {
    VeltoLogger::HandleLog(text, stackTrace, kind);
    return;
  }
  auto& q = TheQueue();
  std::lock_guard lock(q.mutex);
  // The lists keep the last 30 lines; a flood from a worker keeps its newest lines too.
  if (q.lines.size() >= kMaxQueued) q.lines.pop_front();
  q.lines.push_back({text, stackTrace, kind});
}

void VeltoLoggerConsole::DrainQueued() {
  std::deque<Queued> lines;
  {
    auto& q = TheQueue();
    std::lock_guard lock(q.mutex);
    // Taking the whole queue in one swap keeps the lock short: HandleLog runs without it, and
    // lines that workers add meanwhile wait for the next drain.
    lines.swap(q.lines);
  }
  for (const Queued& l : lines) VeltoLogger::HandleLog(l.text, l.stackTrace, l.kind);
}

void VeltoLoggerConsole::InstallLogTap() {
  // The static's initialiser runs once per process, so attaching again adds no second
  // subscription. The subscription is permanent; attached_ switches it on and off.
  static const bool installed = [] {
    engine::Log::messageReceived.SubscribeForever(
        [](const std::string& text, const std::string& stackTrace, engine::LogLevel level) {
          // Runs on whichever thread logged, so it tests only an atomic flag and this thread's own
          // counter before passing the line on.
          if (!attached_.load(std::memory_order_acquire) || t_directFeed > 0) return;
          Collect(text, stackTrace, KindOf(level));
        });
    return true;
  }();
  (void)installed;
}

void VeltoLoggerConsole::Attach(bool on) {
  if (on) InstallLogTap();
  attached_.store(on, std::memory_order_release);
}

// The log tap stays subscribed; clearing attached_ is what silences it until the next Attach.
void VeltoLoggerConsole::ResetState() {
  Instance = nullptr;
  logs.reset();
  collapsedLogs.reset();
  customCodeEnable = false;
  customCodeIsInit = false;
  ccEnableConsole = false;
  ccFontSize = 25;
  ccUseTimestamp = false;
  ccLightweightConsole = false;
  ccToggleKey = engine::Key::BackQuote;
  ccShakeAcceleration = 5.0f;
  timestampLines = false;
  attached_ = false;
  auto& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.lines.clear();
}

void VeltoLoggerConsole::TakeHostSettings() {
  // Without a host the component's own fields stand. With one, a field changed directly is
  // overwritten in the next frame: fontSize 40 goes back to a ccFontSize of 25.
  if (!customCodeEnable) return;
  if (enableConsole != ccEnableConsole) enableConsole = ccEnableConsole;
  if (fontSize != ccFontSize) fontSize = ccFontSize;
  if (useTimestamp != ccUseTimestamp) useTimestamp = ccUseTimestamp;
  if (lightweight != ccLightweightConsole) lightweight = ccLightweightConsole;
  if (toggleKey != ccToggleKey) toggleKey = ccToggleKey;
  if (shakeAcceleration != ccShakeAcceleration) shakeAcceleration = ccShakeAcceleration;
}

void VeltoLoggerConsole::Awake() {
  if (!engine::ClaimSingleInstance(*this, Instance)) return;
  // The height is a twentieth of the screen width, 54 for 1080 pixels. The width is simply larger
  // than the window, so that the whole top strip drags it.
  titleBarRect = {0, 0, 10000, static_cast<float>(engine::Device::ScreenWidth()) / 20.0f};
  // Must come before the lines below, which decide from these settings whether the console starts
  // shown and attached.
  TakeHostSettings();
  visible = enableConsole;
  Attach(enableConsole);
  timestampLines = useTimestamp;
  checkboxFalse_ = engine::Gui::LoadImage("Image/checkbox_false");
  checkboxTrue_ = engine::Gui::LoadImage("Image/checkbox_true");
}

void VeltoLoggerConsole::OnDestroy() {
  // Destroying a duplicate must not detach the live console.
  if (Instance != this) return;
  Instance = nullptr;
  Attach(false);
  timestampLines = false;
}

void VeltoLoggerConsole::Update() {
  if (Instance != this) return;
  TakeHostSettings();
  timestampLines = useTimestamp;
  DrainQueued();
  // Runs each frame while disabled, so lines just drained are dropped with the lists. Enabling the
  // console later does not show it by itself; that takes the key or a shake.
  if (!enableConsole) {
    visible = false;
    Attach(false);
    logs.reset();
    collapsedLogs.reset();
    return;
  }
  // Both sides are squared, which saves a root: the default 5 is passed at about 2.24 g, well
  // above the 1 g of a device at rest.
  const bool shaken = engine::Input::acceleration().SqrMagnitude() > shakeAcceleration;
  if (engine::Input::GetKeyDown(toggleKey) || shaken) {
    visible = !visible;
    Attach(visible);
  }
}

void VeltoLoggerConsole::LayoutWindow(int w, int h) {
  // A height of zero means the window was never laid out. Later passes keep its position, so a
  // drag lasts.
  if (windowRect.height == 0) windowRect = {20, 20, static_cast<float>(w - 40), static_cast<float>(h - 40)};
  const bool half = windowSize == WindowSize::HalfSize;
  if (w < h) {
    bannerSpace = windowRect.height / 15;
    windowRect.height = half ? static_cast<float>(h / 2 - 40) : static_cast<float>(h - 40) - bannerSpace;
  } else {
    // For a 1920 by 1080 screen at full size the width is 1880, bannerSpace 1880 / 15 = 125.3 and
    // the height 1040 - 125.3 = 914.7. In landscape half size halves the width, in portrait the
    // height.
    bannerSpace = windowRect.width / 15;
    windowRect.width = static_cast<float>((half ? w / 2 : w) - 40);
    windowRect.height = static_cast<float>(h - 40) - bannerSpace;
  }
}

void VeltoLoggerConsole::DrawLines() {
  const auto& list = isCollapsed ? collapsedLogs : logs;
  // The lists do not exist before the first line arrives or after the console was disabled.
  if (!list) return;
  engine::GuiStyle style;
  style.fontSize = static_cast<float>(fontSize);
  style.wordWrap = true;
  const float countSide = windowRect.width / 20;
  for (const Log& entry : *list) {
    style.textColor = ColourOf(entry.type);
    // The stack trace takes precedence over the message. A collapsed row can stand for lines
    // logged at different times, so it shows no time stamp.
    const std::string text = showStackTrace                   ? entry.stackTrace
                             : (!isCollapsed && useTimestamp) ? entry.timestamp + entry.message
                                                              : entry.message;
    engine::Gui::FlowLabel(text, style);
    if (isCollapsed) {
      engine::Gui::SameLine();
      engine::GuiStyle count = style;
      count.textColor = engine::Color::White();
      // A button only for its looks: the result is ignored and pressing it does nothing.
      engine::Gui::FlowButton(std::to_string(entry.logCount), {countSide, countSide}, count);
    }
  }
}

void VeltoLoggerConsole::DrawButtons() {
  const float unit = windowRect.width / 15;
  engine::GuiStyle style;
  // Rounded down to whole pixels: a window 1880 wide gives a unit of 125.3 and a font size of 62.
  style.fontSize = static_cast<float>(static_cast<int>(unit / 2));
  style.alignment = engine::GuiAlign::MiddleCenter;
  const bool half = windowSize == WindowSize::HalfSize;
  // The label names the current size, not the one a press switches to. LayoutWindow applies the
  // new size in the next GUI pass.
  if (engine::Gui::FlowButton(half ? "1/2" : "FS", {unit, unit}, style))
    windowSize = half ? WindowSize::FullScreen : WindowSize::HalfSize;
  engine::Gui::SameLine();
  isCollapsed = engine::Gui::FlowToggle(isCollapsed, " Collapse", isCollapsed ? checkboxTrue_ : checkboxFalse_,
                                        {0, unit}, style, "Hide repeated messages.");
  engine::Gui::SameLine();
  showStackTrace =
      engine::Gui::FlowToggle(showStackTrace, "StackTrace", {}, {0, unit}, style, "Show log stack traces.");
  engine::Gui::SameLine();
  // Last in the row, so it takes whatever width is left.
  if (engine::Gui::FlowButton("Clear", {engine::Gui::ContentRegionAvailable().x, unit}, style,
                              "Clear the contents of the console."))
    ClearLogs();
}

void VeltoLoggerConsole::OnGUI() {
  if (Instance != this || !visible || !engine::Gui::Available()) return;
  const int w = engine::Device::ScreenWidth(), h = engine::Device::ScreenHeight();
  // The light form covers the left half of the screen with the lines alone, without window or
  // buttons.
  if (lightweight) {
    engine::Gui::BeginScrollView({0, 0, static_cast<float>(w / 2), static_cast<float>(h)}, scrollPosition);
    DrawLines();
    engine::Gui::EndScrollView();
    return;
  }
  LayoutWindow(w, h);
  // The returned rectangle carries the user's drag and must be stored, or the window would jump
  // back.
  windowRect = engine::Gui::Window(
      123456, windowRect, "VeltoLoggerConsole",
      [&] {
        const float unit = windowRect.width / 15;
        // While the view stands at its end it follows the newest lines; scrolled up, it stays.
        // While the wheel turns or a button is held (on the scroll bar, say) the view is the
        // user's: sent to its end then, it would undo their scrolling before it showed.
        const bool userScrolls = engine::Input::ScrollDelta() != 0 || engine::Input::GetMouseButton(0);
        if (followNewest_ && !userScrolls) scrollPosition.y = kToTheEnd;
        // Leaves unit + 8 pixels free below the lines for the row that DrawButtons adds.
        engine::Gui::BeginScrollView(scrollPosition, {0, -(unit + 8)});
        DrawLines();
        engine::Gui::EndScrollView();
        const float end = engine::Gui::LastScrollMaxY();
        // New lines can move the end after the position was set. With the view at 400, the last
        // end 400 and the new one 460, following goes on because 400 >= 399. Once the user has
        // scrolled away, only reaching 459 resumes it. The minimum also covers a list that shrank,
        // as after Clear.
        followNewest_ =
            followNewest_ ? scrollPosition.y >= std::min(end, lastScrollEnd_) - 1 : scrollPosition.y >= end - 1;
        lastScrollEnd_ = end;
        DrawButtons();
      },
      {}, titleBarRect);
  // Dragged by its title bar, it stays whole on the screen with its buttons.
  windowRect.x = std::clamp(windowRect.x, 0.0f, std::max(0.0f, static_cast<float>(w) - windowRect.width));
  // The inner max keeps the upper bound from falling below zero when the window is larger than the
  // screen, since clamp needs ordered bounds. A height of 914.7 on 1080 leaves y between 0 and
  // 165.3.
  windowRect.y = std::clamp(windowRect.y, 0.0f, std::max(0.0f, static_cast<float>(h) - windowRect.height));
}

}  // namespace framework
