/*
 * Drives the back-action stack through scene loads, key presses and direct calls, and checks what
 * each one leaves behind. The fixture loads a list of five scenes in which the menu scene restarts
 * the stack with the quit action; results are read from the action count, the active scene's name,
 * the quit request and the collected log lines. The stack is static and outlives a scene, so
 * set-up and tear-down both forget it. A handled press locks the key for half a second, so tests
 * step the clock between two presses that should both count.
 */
#include "shell/back_button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "support/ui_world.h"

namespace {

using shell::BackButton;

// Scene 0 is a boot scene and 1 a launch scene, both without the component; 2 is the menu scene,
// 3 and 4 other scenes, each with a BackButton on "Back".
class BackButtonTest : public ::testing::Test {
 protected:
  // Dropping the stack first keeps tests independent: one left by an earlier test would make
  // StackExists true before the menu scene has loaded.
  void SetUp() override {
    BackButton::Forget();
    logHandle = engine::Log::messageReceived.Subscribe(
        [this](const std::string& text, const std::string&, engine::LogLevel) { lines.push_back(text); });
  }
  // The subscription goes first, so lines logged while the scenes unload no longer reach the
  // fixture. The input reset clears a key that a failed test left held.
  void TearDown() override {
    logHandle.Reset();
    engine::SceneManager::UnloadAll();
    BackButton::Forget();
    engine::Input::Reset();
  }

  // Takes no arguments and captures nothing, so it can stand in the scene list directly as a
  // builder.
  static void WithBackButton() { engine::Node::Create("Back").AddComponent<BackButton>(); }
  // `first` is the index of the scene to start in: 0 or kOther starts without a stack, kMenu
  // starts with the quit action already on it.
  void LoadList(int first) {
    world.LoadList({{"Boot", [] {}},
                    {"Launch", [] {}},
                    {"Menu", WithBackButton},
                    {"Other", WithBackButton},
                    {"Third", WithBackButton}},
                   first);
  }
  // The index comes from the component, so "Menu" has to stay at this position in the list above,
  // with "Other" right after it.
  static constexpr int kMenu = BackButton::menuScene;
  static constexpr int kOther = kMenu + 1;
  // LoadScene only queues the load. Applying it here changes the scene without stepping a frame,
  // so no time passes for the key lock.
  void Load(int index) {
    engine::SceneManager::LoadScene(index);
    engine::SceneManager::ApplyPendingLoad();
  }
  // Leaves the key down across frames until ReleaseBack, which the repeat test needs; the other
  // tests use the world's PressKey for a complete press.
  void HoldBack() { engine::Input::InjectKeyDown(engine::kBackKey); }
  void ReleaseBack() { engine::Input::InjectKeyUp(engine::kBackKey); }
  // Counts lines that contain `text`, not equal lines. "total actions: 1" would also match a total
  // of 10, so the totals in these tests have to stay small.
  int LinesWith(const std::string& text) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }

  testing_support::UiWorld world;
  std::vector<std::string> lines;
  // Declared after `lines`, so it is destroyed before the vector its callback appends to.
  engine::Subscription logHandle;
};

TEST_F(BackButtonTest, TheMenuSceneResetsTheStackToTheQuitAction) {
  LoadList(0);
  EXPECT_FALSE(BackButton::StackExists());
  Load(kOther);
  EXPECT_FALSE(BackButton::StackExists()) << "only the menu scene creates the stack";

  Load(kMenu);
  EXPECT_TRUE(BackButton::StackExists());
  EXPECT_EQ(BackButton::ActionCount(), 1u);
  BackButton::AddAction([] {});
  BackButton::AddAction([] {});
  EXPECT_EQ(BackButton::ActionCount(), 3u);
  Load(kOther);
  EXPECT_EQ(BackButton::ActionCount(), 3u) << "other scenes keep the stack";
  Load(kMenu);
  EXPECT_EQ(BackButton::ActionCount(), 1u);
  // Both menu loads put the quit action on a fresh stack and log a total of 1. The totals 2 and 3
  // come from the two additions between them, so 3 is logged once.
  EXPECT_EQ(LinesWith("Added, total actions: 1"), 2);
  EXPECT_EQ(LinesWith("Added, total actions: 3"), 1);
}

// Pop-ups do not always close in the order they opened: one closed by its own button while
// another stands above it takes only its own entry away, and an entry from before the menu
// scene restarted the stack is gone already.
TEST_F(BackButtonTest, EachCloserRemovesExactlyItsOwnEntry) {
  LoadList(kMenu);
  std::vector<std::string> ran;
  const shell::ActionId below = BackButton::AddAction([&] { ran.push_back("below"); });
  const shell::ActionId above = BackButton::AddAction([&] { ran.push_back("above"); });
  ASSERT_NE(below, above);
  // The first call takes the count from 3 to 2. The second finds no entry with that id and must
  // not take another one instead, nor log a second removal.
  BackButton::RemoveAction(below);
  BackButton::RemoveAction(below);
  EXPECT_EQ(BackButton::ActionCount(), 2u);
  // The top entry runs and stays on the stack, so only "above" is recorded.
  world.PressKey(engine::kBackKey);
  EXPECT_EQ(ran, std::vector<std::string>{"above"});

  // The reload leaves only a new quit action. The id in `above` is now stale and 0 belongs to no
  // entry, so neither call may remove anything.
  Load(kMenu);
  BackButton::RemoveAction(above);
  BackButton::RemoveAction(0);
  EXPECT_EQ(BackButton::ActionCount(), 1u) << "the quit action stays";
  EXPECT_EQ(LinesWith("Removed, total actions: 2"), 1);
}

TEST_F(BackButtonTest, WithOnlyTheQuitActionTheBackKeyQuits) {
  LoadList(kMenu);
  // The quit action sits at index 0, the bottom of the stack, which is the index the log line
  // reports when nothing lies above it.
  world.PressKey(engine::kBackKey);
  EXPECT_TRUE(world.engine().QuitRequested());
  EXPECT_EQ(LinesWith("Back pressed, action index = 0"), 1);
  EXPECT_EQ(LinesWith("Action Quit"), 1);
  EXPECT_EQ(BackButton::ActionCount(), 1u) << "the back key never pops";
}

TEST_F(BackButtonTest, ABackPressWithinHalfASecondIsIgnoredAndAHeldKeyRepeats) {
  LoadList(kMenu);
  int runs = 0;
  BackButton::AddAction([&] { ++runs; });
  world.PressKey(engine::kBackKey);
  EXPECT_EQ(runs, 1);
  // The second press comes about 0.2 s after the first and is dropped. The third comes after
  // another 0.5 s, about 0.7 s after the first, and runs.
  world.StepSeconds(0.2);
  world.PressKey(engine::kBackKey);
  EXPECT_EQ(runs, 1) << "pressed again inside the lock";
  world.StepSeconds(0.5);
  world.PressKey(engine::kBackKey);
  EXPECT_EQ(runs, 2);

  // Lets the lock of the last press run out, so that the held key runs the action at once and the
  // count of three starts from time 0.
  world.StepSeconds(0.6);
  runs = 0;
  HoldBack();
  world.StepSeconds(1.2);  // runs at about 0, 0.5 and 1.0 s
  ReleaseBack();
  // One frame with the key released. The next repeat would be due at about 1.5 s, so the count
  // stays at three.
  world.Step();
  EXPECT_EQ(runs, 3);
  EXPECT_FALSE(world.engine().QuitRequested());
}

TEST_F(BackButtonTest, TheLockRunsOnUnscaledTime) {
  LoadList(kMenu);
  int runs = 0;
  BackButton::AddAction([&] { ++runs; });
  // Scaled time stands still from here. A lock measured on it would never run out, and the second
  // press would be lost.
  engine::Time::timeScale = 0;
  world.PressKey(engine::kBackKey);
  world.StepSeconds(0.6);
  world.PressKey(engine::kBackKey);
  // The scale is static, so it is set back before the check and later tests run at normal speed.
  engine::Time::timeScale = 1;
  EXPECT_EQ(runs, 2) << "a paused game must not leave the back key blocked";
}

TEST_F(BackButtonTest, AStartedSceneReturnsOnTheNextBackPress) {
  LoadList(kMenu);
  // Puts a return action above the quit action at once, while the load itself waits for the end of
  // the frame.
  BackButton::StartScene("Other");
  EXPECT_EQ(BackButton::ActionCount(), 2u);
  world.Step();  // the load is applied at the end of the frame
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Other");

  // PressKey steps frames itself, so the load that the return action asks for is already applied
  // when the name is read.
  world.PressKey(engine::kBackKey);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Menu");
  EXPECT_EQ(BackButton::ActionCount(), 1u) << "the return action popped itself";
  EXPECT_FALSE(world.engine().QuitRequested());

  // A chain menu -> second -> third unwinds one scene a press. Only the second scene's load leaves
  // the stack alone (the menu's load resets it), so there the return action must have popped itself.
  world.StepSeconds(0.6);
  BackButton::StartScene("Other");
  world.Step();
  BackButton::StartScene("Third");
  world.Step();
  // The quit action, the return to "Menu" and the return to "Other", from bottom to top.
  EXPECT_EQ(BackButton::ActionCount(), 3u);
  world.StepSeconds(0.6);
  world.PressKey(engine::kBackKey);
  world.Step();
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Other");
  EXPECT_EQ(BackButton::ActionCount(), 2u) << "the return action popped itself";
  // The last press locked the key; without this wait the next one would be dropped and the scene
  // would stay "Other".
  world.StepSeconds(0.6);
  world.PressKey(engine::kBackKey);
  world.Step();
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Menu");
  EXPECT_EQ(BackButton::ActionCount(), 1u);
  EXPECT_FALSE(world.engine().QuitRequested());
}

TEST_F(BackButtonTest, AnUnknownSceneGetsNoWayBack) {
  LoadList(kMenu);
  // The name is not in the scene list, so no return action is added: one here would lead back from
  // a scene that never opened.
  BackButton::StartScene("Nowhere");
  EXPECT_EQ(BackButton::ActionCount(), 1u);
}

TEST_F(BackButtonTest, OnlyButtonsWithASceneNameAreWired) {
  // Filled by the builder while LoadList runs, so the references it captures must outlive that
  // call.
  std::vector<engine::Button*> buttons;
  engine::Button* back = nullptr;
  world.LoadList(
      {{"Boot", [] {}},
       {"Launch", [] {}},
       {"Menu",
        [&] {
          // Four buttons meet three names: positions 0 and 2 have a name, position 1 has an empty
          // one and position 3 lies past the end of the list.
          for (int i = 0; i < 4; ++i)
            buttons.push_back(&engine::Node::Create("Btn" + std::to_string(i)).AddComponent<engine::Button>());
          back = &engine::Node::Create("BackBtn").AddComponent<engine::Button>();
          auto& component = engine::Node::Create("Back").AddComponent<BackButton>();
          component.buttonBack = back;
          component.buttonsStartScene = {buttons[0], buttons[1], buttons[2], buttons[3]};
          component.sceneNames = {"Other", "", "Third"};
        }},
       {"Other", [] {}},
       {"Third", [] {}}},
      kMenu);
  EXPECT_EQ(buttons[0]->onClick.SubscriberCount(), 1u);
  EXPECT_EQ(buttons[1]->onClick.SubscriberCount(), 0u) << "an empty name";
  EXPECT_EQ(buttons[2]->onClick.SubscriberCount(), 1u);
  EXPECT_EQ(buttons[3]->onClick.SubscriberCount(), 0u) << "no name at that position";

  buttons[2]->Click();
  world.Step();
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Third");

  // The on-screen back button runs the back action as the key does.
  world.LoadList({{"Boot", [] {}},
                  {"Launch", [] {}},
                  {"Menu",
                   [&] {
                     // Points `back` at the new scene's button; the one from the first list went
                     // with its scene.
                     back = &engine::Node::Create("BackBtn").AddComponent<engine::Button>();
                     engine::Node::Create("Back").AddComponent<BackButton>().buttonBack = back;
                   }}},
                 kMenu);
  // The click on "Third" had added a return action, but loading the menu again restarted the
  // stack, so the quit action is the one that runs.
  back->Click();
  EXPECT_TRUE(world.engine().QuitRequested());
}

TEST_F(BackButtonTest, CallsBeforeTheStackExistsAreLoggedAndDropped) {
  // Starts in a scene that keeps a stack but does not create one, so each call below meets a
  // missing stack.
  LoadList(kOther);
  BackButton::AddAction([] {});
  EXPECT_EQ(BackButton::ActionCount(), 0u);
  EXPECT_EQ(LinesWith("Check back button script. Exception has occurred when trying to add action to list"), 1);
  BackButton::RemoveLastAction();
  EXPECT_EQ(LinesWith("KIVO TEMPLATE WARNING: Check back button script. Exception has occurred when trying to "
                      "remove action from list"),
            1);
  // With no stack there is no action to run, yet the press still asks to quit, so the player is
  // not stuck.
  world.PressKey(engine::kBackKey);
  EXPECT_EQ(LinesWith("KIVO TEMPLATE WARNING: Check back button script. Exception has occurred when trying to "
                      "execute back action to list"),
            1);
  EXPECT_TRUE(world.engine().QuitRequested());
}

TEST_F(BackButtonTest, AnEmptiedStackWarnsQuitsAndNeverBlocksTheKey) {
  LoadList(kMenu);
  // The first call removes the quit action and logs a total of 0; the second finds the list empty
  // and logs the warning.
  BackButton::RemoveLastAction();
  BackButton::RemoveLastAction();
  EXPECT_EQ(LinesWith("Removed, total actions: 0"), 1);
  EXPECT_EQ(LinesWith("KIVO TEMPLATE WARNING: Back button list argument becomes zero or less"), 1);
  EXPECT_EQ(BackButton::ActionCount(), 0u);

  world.PressKey(engine::kBackKey);
  EXPECT_EQ(LinesWith("Back button list is empty"), 1);
  EXPECT_TRUE(world.engine().QuitRequested());
  // Longer than the half-second lock. The flag has to clear on this path too, or the key would
  // stay blocked after a press that found no action.
  world.StepSeconds(0.6);
  EXPECT_FALSE(BackButton::wasCalled());
}

}  // namespace
