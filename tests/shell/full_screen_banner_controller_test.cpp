/*
 * Drives the full-screen banner controller through interstitial impressions, its resume button,
 * its timer and scene reloads. An impression sets the paused flag in the settings store, shows the
 * overlay and runs the pause actions; the resume button undoes this and runs the resume actions.
 * Listener components write each action into one list, which lets the tests compare order as well
 * as number. The flag and both action lists are static state that outlives a scene, so the fixture
 * clears them before and after each test.
 */
#include "shell/full_screen_banner_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counting_bridge.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/store/settings_store.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/panel.h"
#include "shell/button_show_interstitial.h"
#include "support/world.h"

namespace {

using shell::FullScreenBannerController;

// Points at the running test's calls, because a Listener has no link to the fixture. It is set
// from SetUp to TearDown and used without a null check, so listeners may run their actions only in
// that span.
std::vector<std::string>* g_calls = nullptr;

// A component of the scene that registers a pause and a resume action, as the console's parts do.
struct Listener : engine::Component {
  std::string name;
  void Start() override {
    // Passing this as the owner lets the action go with the component; otherwise a reloaded scene
    // would leave lambdas holding a dead pointer.
    FullScreenBannerController::AddPauseAction([this] { g_calls->push_back(name + " pause"); }, this);
    FullScreenBannerController::AddUnpauseAction([this] { g_calls->push_back(name + " resume"); }, this);
  }
};

class BannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls = &calls;
    engine::SettingsStore::DeleteKey(FullScreenBannerController::kPausedKey);
    FullScreenBannerController::pauseActions().Clear();
    FullScreenBannerController::unpauseActions().Clear();
  }
  void TearDown() override {
    // The scene goes first, while the lists and g_calls that its components use are still in
    // place.
    engine::SceneManager::UnloadAll();
    engine::SettingsStore::DeleteKey(FullScreenBannerController::kPausedKey);
    FullScreenBannerController::pauseActions().Clear();
    FullScreenBannerController::unpauseActions().Clear();
    g_calls = nullptr;
  }
  // The scene: the overlay with its resume button, a test button, two listeners, the controller.
  void Load(bool isTest = false, float showTime = 60) {
    // The builder stores raw pointers into the fixture, so after a second Load they refer to the
    // newest scene only.
    world.Load([this, isTest, showTime] {
      engine::Node& overlay = engine::Node::Create("PauseScreen");
      overlay.AddComponent<engine::Panel>();
      overlay.AddComponent<engine::BoxCollider>();
      // The controller is never handed this button; it gets only the overlay and has to reach the
      // button by itself.
      resume = &engine::Node::Create("ResumeBtn", &overlay).AddComponent<engine::Button>();
      chosen = &engine::Node::Create("Chosen").AddComponent<engine::Button>();
      for (const char* name : {"A", "B"}) engine::Node::Create(name).AddComponent<Listener>().name = name;
      controller = &engine::Node::Create("Controller").AddComponent<FullScreenBannerController>();
      // These fields are set while the scene is being built, before the controller's first Start
      // reads them.
      controller->pauseScreen = &overlay;
      controller->isTest = isTest;
      controller->bannerShowTime = showTime;
      controller->buttonsToShowFSBanner = {chosen};
    });
    world.Step(2);
  }
  static int Paused() { return engine::SettingsStore::GetInt(FullScreenBannerController::kPausedKey); }
  bool OverlayTakesTouches() const { return controller->pauseScreen->GetComponent<engine::BoxCollider>()->enabled(); }

  shell_tests::CountingBridgeScope native;
  testing_support::World world;
  std::vector<std::string> calls;
  engine::Button* resume = nullptr;
  engine::Button* chosen = nullptr;
  FullScreenBannerController* controller = nullptr;
};

TEST_F(BannerTest, AnImpressionPausesOnceInOrderAndTheOverlayButtonResumes) {
  Load();
  EXPECT_FALSE(controller->overlayShown());
  EXPECT_FALSE(OverlayTakesTouches());
  events::Interstitial::OnImpressionEvent();
  EXPECT_EQ(Paused(), 1);
  EXPECT_TRUE(controller->overlayShown());
  EXPECT_TRUE(OverlayTakesTouches());
  events::Interstitial::OnImpressionEvent();  // a second impression while paused
  EXPECT_EQ(calls, (std::vector<std::string>{"A pause", "B pause"}));
  // The second impression must not wire the button again, or one click would run the resume
  // actions twice.
  EXPECT_EQ(resume->onClick.SubscriberCount(), 1u);

  calls.clear();
  resume->Click();
  EXPECT_EQ(Paused(), 0);
  EXPECT_FALSE(controller->overlayShown());
  EXPECT_FALSE(OverlayTakesTouches());
  EXPECT_EQ(calls, (std::vector<std::string>{"A resume", "B resume"}));
  EXPECT_EQ(resume->onClick.SubscriberCount(), 0u);
  resume->Click();  // no longer wired
  EXPECT_EQ(calls.size(), 2u);

  calls.clear();
  events::Interstitial::OnImpressionEvent();
  EXPECT_EQ(calls, (std::vector<std::string>{"A pause", "B pause"})) << "pauses again after a resume";
}

TEST_F(BannerTest, ARunThatEndedWhilePausedStartsWithTheOverlayAndItsResumeButton) {
  // Written before the scene exists, this is the state that a run leaves behind when it ends while
  // paused.
  engine::SettingsStore::SetInt(FullScreenBannerController::kPausedKey, 1);
  Load();
  EXPECT_TRUE(controller->overlayShown());
  events::Interstitial::OnImpressionEvent();
  resume->Click();
  EXPECT_EQ(Paused(), 0);
  // Drops what the click on the resume button recorded, so that the last check sees the new
  // impression alone.
  calls.clear();
  events::Interstitial::OnImpressionEvent();
  EXPECT_EQ(calls, (std::vector<std::string>{"A pause", "B pause"})) << "impressions pause again";
}

TEST_F(BannerTest, AReloadedSceneNeitherCallsItsOldComponentsNorAddsDuplicates) {
  // Three loads make three controllers and six listeners in turn. If the old ones stayed
  // registered, one impression would find three subscribers and run six pause actions instead of
  // one and two.
  Load();
  Load();
  Load();
  EXPECT_EQ(events::Interstitial::Impression.SubscriberCount(), 1u) << "old controllers unsubscribed";
  events::Interstitial::OnImpressionEvent();
  EXPECT_EQ(calls, (std::vector<std::string>{"A pause", "B pause"}));
  EXPECT_EQ(FullScreenBannerController::pauseActions().Count(), 2u);
  engine::SceneManager::UnloadAll();
  EXPECT_EQ(events::Interstitial::Impression.SubscriberCount(), 0u);
  calls.clear();
  // Runs the list directly, with no controller left, to show that actions whose owners are gone
  // are passed over.
  FullScreenBannerController::pauseActions().Run();
  EXPECT_TRUE(calls.empty());
}

TEST_F(BannerTest, TheTimerAndTheChosenButtonsPauseInTestModeOnly) {
  struct Case {
    bool isTest;
    int pausedAfterTimer;
  };
  for (const Case c : {Case{false, 0}, Case{true, 1}}) {
    // Each case needs a fresh state, so the loop calls SetUp and TearDown itself, on top of the
    // framework's own calls; both must therefore bear being run twice in a row.
    SetUp();
    Load(c.isTest, 1.0f);
    chosen->Click();
    EXPECT_EQ(Paused(), c.pausedAfterTimer) << "chosen button, test " << c.isTest;
    // Clears the pause from the chosen button. Without this the flag would still be 1 below, and
    // the timer check would pass even if the timer did nothing.
    if (c.isTest) resume->Click();
    // Just past the 1.0 s show time given to Load.
    world.StepSeconds(1.1);
    EXPECT_EQ(Paused(), c.pausedAfterTimer) << "timer, test " << c.isTest;
    TearDown();
  }
}

TEST_F(BannerTest, TheInterstitialButtonAsksOnThePressNotTheRelease) {
  world.Load([] {});
  auto& node = engine::Node::Create("ShowAd");
  auto& button = node.AddComponent<shell::button_showInterstitial>();
  button.OnPress(true);
  EXPECT_EQ(native.bridge->shows, 1);
  button.OnPress(false);
  EXPECT_EQ(native.bridge->shows, 1);
}

}  // namespace

namespace {

// The interstitial asked for while the console loads reports its impression before the new
// scene's first Start; it must pause, once.
TEST_F(BannerTest, AnImpressionBeforeTheFirstStartPausesOnce) {
  // Does not use Load, which steps two frames and would let Start run before the impression. This
  // overlay also has no collider, so the controller has to work without one.
  world.Load([this] {
    engine::Node& overlay = engine::Node::Create("PauseScreen");
    overlay.AddComponent<engine::Panel>();
    resume = &engine::Node::Create("ResumeBtn", &overlay).AddComponent<engine::Button>();
    engine::Node::Create("A").AddComponent<Listener>().name = "A";
    controller = &engine::Node::Create("Controller").AddComponent<FullScreenBannerController>();
    controller->pauseScreen = &overlay;
  });
  // Registered with no owner, so it is in the list before any frame has run. Listener A registers
  // in its Start, which comes after the impression, and so its pause is not expected.
  FullScreenBannerController::AddPauseAction([this] { calls.push_back("early pause"); }, nullptr);
  events::Interstitial::OnImpressionEvent();
  world.Step(2);
  EXPECT_EQ(calls, std::vector<std::string>{"early pause"});
  EXPECT_TRUE(controller->overlayShown());
  // Start finds the game already paused, yet the button must end up wired exactly once.
  EXPECT_EQ(resume->onClick.SubscriberCount(), 1u);
}

}  // namespace
