/*
 * Checks the launch scene's countdown: which numbers it shows, how long each one stays, and what
 * holds or ends it. Start builds a world with a fixed frame length and the launch scene, and has
 * to come first, since the label, button and manager do not exist before it. Run then steps that
 * world and records each change of the label until the next scene is active. Interstitial requests
 * are counted by the bridge, other effects through log lines.
 */
#include "shell/launch_screen_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counting_bridge.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/modal_windows.h"
#include "shell/cross_ads.h"
#include "support/world.h"

namespace {

using shell::LaunchScreenManager;

// GoogleTest's own ASSERT macros return nothing and so cannot be used in Run, which returns a
// vector. This one records the failure and returns what was gathered so far, and needs a local
// named `shown`.
#define ASSERT_RESULT(cond, what) \
  if (!(cond)) {                  \
    ADD_FAILURE() << (what);      \
    return shown;                 \
  }

// The launch scene at 0, the next scene at 1; the label's number recorded each frame.
class LaunchTest : public ::testing::Test {
 protected:
  // The world is created here and not as a plain member because its frame length differs between
  // tests.
  void Start(double frameSeconds, int repetitions = 1) {
    world = std::make_unique<testing_support::World>(testing_support::World::HeadlessOptions(frameSeconds));
    logHandle = engine::Log::messageReceived.Subscribe(
        [this](const std::string& text, const std::string&, engine::LogLevel) { lines.push_back(text); });
    world->LoadList({{"Launch",
                      [this, repetitions] {
                        // These pointers are valid only while the launch scene is loaded.
                        label = &engine::Node::Create("Text").AddComponent<engine::Label>();
                        skip = &engine::Node::Create("Skip").AddComponent<engine::Button>();
                        manager = &engine::Node::Create("Launch").AddComponent<LaunchScreenManager>();
                        manager->DescriptionText = label;
                        manager->skipButton = skip;
                        manager->numberRepetitions = repetitions;
                      }},
                     {"Next", [] {}}});
  }
  // One test also calls this between its cases, so it has to cope with a second call when the
  // world is already gone.
  void TearDown() override {
    logHandle.Reset();
    engine::SceneManager::UnloadAll();
    world.reset();
  }
  // Steps until the next scene is loaded (or `limit` seconds); the numbers shown, one per change,
  // with the frame time each first appeared at.
  struct Shown {
    int number;
    double at;
  };
  std::vector<Shown> Run(double limit) {
    std::vector<Shown> shown;
    double t = 0;
    while (t < limit && engine::SceneManager::ActiveSceneName() == "Launch") {
      world->Step();
      t += world->FrameSeconds();
      // Checked again after the step: once the scene has changed, the label is gone and must not
      // be read.
      if (engine::SceneManager::ActiveSceneName() != "Launch") break;
      const std::string prefix = "Application will be launched in ";
      // rfind with position 0 can match only at the start, so this tests for the prefix; the rest
      // of the text is then the number.
      ASSERT_RESULT(label->text.rfind(prefix, 0) == 0, label->text);
      const int n = std::stoi(label->text.substr(prefix.size()));
      if (shown.empty() || shown.back().number != n) shown.push_back({n, t});
    }
    // Holds the time the next scene appeared, or roughly `limit` when it never did.
    loadedAt = t;
    return shown;
  }
  // Counts lines equal to `text`, so "Click" does not match longer lines that contain it.
  int Lines(const std::string& text) const { return static_cast<int>(std::count(lines.begin(), lines.end(), text)); }

  shell_tests::CountingBridgeScope native;
  std::unique_ptr<testing_support::World> world;
  engine::Label* label = nullptr;
  engine::Button* skip = nullptr;
  LaunchScreenManager* manager = nullptr;
  std::vector<std::string> lines;
  engine::Subscription logHandle;
  double loadedAt = 0;
};

TEST_F(LaunchTest, CountsTenTwiceThenNineToTwoAndLoadsTheNextSceneNearTwelveSecondsOnce) {
  Start(1.0 / 60);
  const std::vector<Shown> shown = Run(20);
  std::vector<int> numbers;
  for (const Shown& s : shown) numbers.push_back(s.number);
  // The list ends at 2: when its tick is over the next scene loads, so 1 is never shown.
  EXPECT_EQ(numbers, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2}));
  ASSERT_EQ(shown.size(), 9u);
  EXPECT_NEAR(shown[1].at, 2 * 1.2, 0.05) << "10 stays for two ticks";
  for (std::size_t i = 2; i < shown.size(); ++i)
    EXPECT_NEAR(shown[i].at - shown[i - 1].at, 1.2, 0.05) << "one tick for " << shown[i - 1].number;
  // Two ticks for 10 and one each for 9 to 2 make ten ticks, 10 * 1.2 = 12 s. Each tick can
  // overrun by up to one frame of 1/60 s, about 0.17 s in all, which the tolerance of 0.2 covers.
  EXPECT_NEAR(loadedAt, 12, 0.2) << "a tick ends on the first frame at or past 1.2 s";
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Next");
  // Two more seconds in the next scene, in which a late second request would show up.
  world->Step(120);
  EXPECT_EQ(native.bridge->shows, 1) << "exactly one interstitial request";
  EXPECT_EQ(Lines("ShowMandatoryInterstitial"), 1);
}

// The first start's consent window covers the countdown and its Skip button: the count holds
// while it is open and goes on from where it was once it is answered.
TEST_F(LaunchTest, TheCountdownHoldsWhileAWindowCoversIt) {
  // The window count is shared state; the destructor resets it even when the test stops early.
  struct Closing {
    ~Closing() { engine::ModalWindows::Reset(); }
  } closing;
  Start(1.0 / 60);
  engine::ModalWindows::Opened();
  // Well past the 12 s of a full countdown, so a count that did not hold would have left the
  // scene.
  world->StepSeconds(20);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Launch");
  EXPECT_EQ(label->text, "Application will be launched in 10");
  engine::ModalWindows::Closed();
  // 10 lasts two ticks, until 2.4 s, and 9 until 3.6 s, so after 3 s the label reads 9. Time
  // counted while the window was open would give a lower number.
  world->StepSeconds(3);
  EXPECT_EQ(label->text, "Application will be launched in 9");
}

TEST_F(LaunchTest, AFrameLongerThanATickMovesOneTick) {
  struct Case {
    int repetitions;
    std::vector<int> numbers;
  };
  // One tick per 2.5 s frame: with one repetition the first tick holds 10, without it 10 goes at once.
  for (const Case& c : {Case{1, {10, 9, 8, 7, 6}}, Case{0, {9, 8, 7, 6, 5}}}) {
    // A 2.5 s frame spans two ticks of 1.2 s, yet the number may drop by one only.
    Start(2.5, c.repetitions);
    std::vector<int> numbers;
    for (int frame = 0; frame < 5; ++frame) {
      world->Step();
      numbers.push_back(std::stoi(label->text.substr(label->text.rfind(' ') + 1)));
    }
    EXPECT_EQ(numbers, c.numbers) << "repetitions " << c.repetitions;
    // Ends this case's world, so that the next Start begins from a clean one.
    TearDown();
  }
}

TEST_F(LaunchTest, SkipLoadsTheNextSceneAtOnceAndTheCountdownStops) {
  Start(1.0 / 60);
  world->Step(2);
  skip->Click();
  // The load asked for by the click is applied in this frame. Skipping asks for no interstitial,
  // hence the 0 below.
  world->Step();
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Next");
  EXPECT_EQ(native.bridge->shows, 0);
}

TEST_F(LaunchTest, RegistersACrossPromotionHandlerThatLogsClick) {
  Start(1.0 / 60);
  // Gives the manager that the launch scene registers with time to start listening.
  world->Step(2);
  ASSERT_NE(shell::CrossAds::CurrentManager(), nullptr);
  events::Ad::CrossClicked.Raise();
  EXPECT_EQ(Lines("Click"), 1);
}

}  // namespace
