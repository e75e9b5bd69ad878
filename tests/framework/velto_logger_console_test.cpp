#include "framework/velto_logger_console.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/gui/gui.h"
#include "engine/input/input.h"
#include "support/ui_world.h"

namespace {

using framework::VeltoLogger;
using framework::VeltoLoggerConsole;

// A console in a real offscreen window, set up by the scene as a build without the host would.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VeltoLoggerConsole::ResetState();
    VeltoLoggerConsole::InstallLogTap();
    world = std::make_unique<testing_support::UiWorld>();
    if (!world->ui().hasScreen()) GTEST_SKIP() << "no offscreen video driver";
    world->Load([this] {
      console = &engine::Node::Create("VeltoLogger").AddComponent<VeltoLoggerConsole>();
      console->enableConsole = true;
    });
    world->Step();
  }
  void TearDown() override {
    engine::Input::SetAcceleration({});
    world.reset();
    VeltoLoggerConsole::ResetState();
  }
  static std::size_t Count(const std::string& message) {
    std::size_t n = 0;
    if (VeltoLoggerConsole::logs)
      for (const auto& e : *VeltoLoggerConsole::logs) n += e.message == message;
    return n;
  }
  // GUI rectangles are window pixels from the top; UI points count from the bottom.
  static engine::Vec2 Ui(float x, float y) { return {x, 720 - y}; }

  std::unique_ptr<testing_support::UiWorld> world;
  VeltoLoggerConsole* console = nullptr;
};

TEST_F(ConsoleTest, TheKeyAndAHardEnoughShakeToggleIt) {
  EXPECT_TRUE(console->visible);
  world->PressKey(engine::Key::BackQuote);
  EXPECT_FALSE(console->visible);
  engine::Input::SetAcceleration({1, 2, 0});  // squared: exactly 5
  world->Step();
  EXPECT_FALSE(console->visible);
  engine::Input::SetAcceleration({1, 2, 0.3163f});  // squared: just over 5.1
  world->Step();
  engine::Input::SetAcceleration({});
  EXPECT_TRUE(console->visible);
  world->Step();
  EXPECT_TRUE(console->visible);
}

TEST_F(ConsoleTest, ALineIsCollectedOnceHoweverOftenTheConsoleWasToggled) {
  for (int i = 0; i < 4; ++i) world->PressKey(engine::Key::BackQuote);
  ASSERT_TRUE(console->visible);
  engine::Log::Info("plain line");
  // While a host starts, its loggers feed the lists directly and the tap leaves their lines alone.
  VeltoLoggerConsole::ccEnableConsole = true;
  VeltoLoggerConsole::customCodeEnable = true;
  VeltoLogger::GetInstance("Host: ")->Log("start-up line");
  world->Step();
  EXPECT_EQ(Count("plain line"), 1u);
  EXPECT_EQ(Count("Host: start-up line"), 1u);
  world->PressKey(engine::Key::BackQuote);  // hidden: the tap collects nothing
  VeltoLoggerConsole::customCodeIsInit = true;
  engine::Log::Info("unseen");
  world->Step();
  EXPECT_EQ(Count("unseen"), 0u);
}

TEST_F(ConsoleTest, SwitchedOffItHidesAndDropsItsLists) {
  engine::Log::Warning("kept for now");
  EXPECT_EQ(Count("kept for now"), 1u);
  console->enableConsole = false;
  world->Step();
  EXPECT_FALSE(console->visible);
  EXPECT_FALSE(VeltoLoggerConsole::logs);
  engine::Log::Info("after");
  world->Step();
  EXPECT_FALSE(VeltoLoggerConsole::logs);
}

TEST_F(ConsoleTest, TheWindowFollowsItsSizeToggleAndClearEmptiesTheLists) {
  for (int i = 0; i < 30; ++i) engine::Log::Info("line " + std::to_string(i));
  world->Step();
  // Landscape 1280 x 720: full width less 40; the banner space is a fifteenth of the width.
  EXPECT_FLOAT_EQ(console->windowRect.width, 1240);
  EXPECT_NEAR(console->windowRect.height, 680 - 1240.0f / 15, 0.01);
  const float unit = 1240.0f / 15;
  const float rowY = 20 + console->windowRect.height - 8 - unit / 2;
  VeltoLoggerConsole::logs->front().stackTrace = "at the first line";
  world->TapAt(Ui(28 + unit + 30, rowY));  // the " Collapse" checkbox, right of "FS"
  world->Step();
  EXPECT_TRUE(console->isCollapsed);
  world->TapAt(Ui(420, rowY));  // "StackTrace"
  world->Step();
  EXPECT_TRUE(console->showStackTrace);
  world->TapAt(Ui(28 + unit / 2, rowY));  // "FS"
  world->Step();
  EXPECT_EQ(console->windowSize, VeltoLoggerConsole::WindowSize::HalfSize);
  EXPECT_FLOAT_EQ(console->windowRect.width, 600);
  world->Step();  // the banner space follows the new width one frame later
  EXPECT_FLOAT_EQ(console->windowRect.height, 680 - 600.0f / 15);
  const float halfUnit = 600.0f / 15;
  world->TapAt(Ui(600, 20 + console->windowRect.height - 8 - halfUnit / 2));  // "Clear" fills the rest of the row
  world->Step();
  EXPECT_EQ(Count("line 29"), 0u);
  ASSERT_TRUE(VeltoLoggerConsole::collapsedLogs);
  for (const auto& e : *VeltoLoggerConsole::collapsedLogs) EXPECT_NE(e.message, "line 29");
}

// The lines view stands at its end, where the newest lines arrive (a view left at the top showed
// only the oldest of its lines); dragged by its title bar, the window keeps its whole rectangle,
// buttons and all, on the screen.
TEST_F(ConsoleTest, TheLinesShowTheNewestAndTheWindowStaysOnScreen) {
  for (int i = 0; i < 80; ++i) engine::Log::Info("line " + std::to_string(i));
  world->Step(3);
  EXPECT_GT(console->scrollPosition.y, 0) << "more lines than the view holds";
  EXPECT_NEAR(console->scrollPosition.y, engine::Gui::LastScrollMaxY(), 1);

  world->DragFrom(Ui(300, 30), {3000, -3000}, 6);
  world->Step();
  EXPECT_GE(console->windowRect.x, 0);
  EXPECT_GE(console->windowRect.y, 0);
  EXPECT_LE(console->windowRect.x + console->windowRect.width, 1280.5f);
  EXPECT_LE(console->windowRect.y + console->windowRect.height, 720.5f);
}

// Scrolled up with the wheel to read an older line, the view stays there while new lines
// arrive; scrolled back to its end, it follows the newest lines again.
TEST_F(ConsoleTest, AViewScrolledUpStaysWhereTheReaderLeftIt) {
  for (int i = 0; i < 80; ++i) engine::Log::Info("line " + std::to_string(i));
  world->Step(3);
  const engine::Rect window = console->windowRect;
  const engine::Vec2 over = Ui(window.x + window.width / 2, window.y + window.height / 2);
  engine::Input::InjectPointerMove(over);
  world->Step();
  const float end = engine::Gui::LastScrollMaxY();
  engine::Input::InjectScroll(3);
  world->Step(2);
  const float readingAt = console->scrollPosition.y;
  ASSERT_LT(readingAt, end - 1) << "the wheel scrolled the lines up";

  for (int i = 80; i < 90; ++i) engine::Log::Info("line " + std::to_string(i));
  world->Step(3);
  EXPECT_NEAR(console->scrollPosition.y, readingAt, 1) << "the view stays where it was read";

  engine::Input::InjectScroll(-1000);
  world->Step(2);
  for (int i = 90; i < 100; ++i) engine::Log::Info("line " + std::to_string(i));
  world->Step(3);
  EXPECT_NEAR(console->scrollPosition.y, engine::Gui::LastScrollMaxY(), 1) << "back at the end, it follows again";
}

// Decoders and web workers log on their own threads; only the main thread touches the lists.
class VeltoLoggerConsoleThreadTest : public ConsoleTest {};

TEST_F(VeltoLoggerConsoleThreadTest, LinesFromAWorkerArriveInOrderThroughTheMainThread) {
  std::atomic<bool> go{false};
  constexpr int kLines = 400;
  std::thread worker([&] {
    while (!go) std::this_thread::yield();
    const auto logger = VeltoLogger::GetInstance("Worker: ");
    for (int i = 0; i < kLines; ++i) {
      if (i % 2)
        logger->Log(std::to_string(i));
      else
        engine::Log::Info("Worker: " + std::to_string(i));
    }
  });
  VeltoLoggerConsole::ccEnableConsole = true;
  VeltoLoggerConsole::customCodeEnable = true;  // half of the lines come through the direct feed
  go = true;
  for (int i = 0; i < 20; ++i) {
    engine::Log::Info("main " + std::to_string(i));
    world->Step();
  }
  worker.join();
  world->Step();
  ASSERT_TRUE(VeltoLoggerConsole::logs);
  const auto& logs = *VeltoLoggerConsole::logs;
  std::vector<std::string> workerLines;
  for (const auto& e : logs)
    if (e.message.rfind("Worker: ", 0) == 0) workerLines.push_back(e.message);
  ASSERT_FALSE(workerLines.empty());
  EXPECT_EQ(workerLines.back(), "Worker: " + std::to_string(kLines - 1));
  for (std::size_t i = 1; i < workerLines.size(); ++i)
    EXPECT_LT(std::stoi(workerLines[i - 1].substr(8)), std::stoi(workerLines[i].substr(8)));
}

}  // namespace
