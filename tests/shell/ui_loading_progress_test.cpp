/*
 * Builds a small loading dialog under a test world and checks how many back-key actions stay
 * registered and how often the dialog raises its show and cancel events. A shared builder gives
 * each test a dialog wired to that test's own counters; the tests then advance simulated time,
 * press keys and read the results. The waits are chosen to outlast the 0.2 second scale tween. The
 * action totals include one that exists as soon as the shell world is up, so a test's own action
 * makes two and a running dialog makes three.
 */
#include "shell/ui_loading_progress.h"

#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/core/scene_runtime.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween_rotation.h"
#include "engine/ui/tween_scale.h"
#include "shell_world.h"

namespace {

using shell::BackButton;
using shell::UILoadingProgress;

// The dialog's callbacks write here through a reference, so a Counts must outlive every raise that
// can reach it.
struct Counts {
  int shown = 0;
  int cancelled = 0;
};

// The dialog as a scene would build it: a scale tween on its node, a backdrop and a spinner.
UILoadingProgress& MakeDialog(engine::Node& parent, Counts& counts, bool active = true) {
  UILoadingProgress* made = nullptr;
  engine::Node::Instantiate({"Loading",
                             [&](engine::Node& node) {
                               // Set before the components are added, so with active false the
                               // dialog joins a node that is already inactive.
                               node.SetActive(active);
                               auto& scale = node.AddComponent<engine::TweenScale>();
                               scale.from = {0, 0};
                               scale.to = {1, 1};
                               scale.duration = 0.2f;
                               engine::Node& backdrop = engine::Node::Create("Backdrop", &node);
                               auto& backdropSprite = backdrop.AddComponent<engine::Sprite>();
                               engine::Node& spinner = engine::Node::Create("Spinner", &node);
                               auto& spin = spinner.AddComponent<engine::TweenRotation>();
                               spin.to = -360;
                               spin.style = engine::Tweener::Style::Loop;
                               auto& dialog = node.AddComponent<UILoadingProgress>();
                               dialog.mBackgroud = &backdropSprite;
                               dialog.progress = &spin;
                               dialog.onShow.SubscribeForever([&counts] { ++counts.shown; });
                               dialog.onCancel.SubscribeForever([&counts] { ++counts.cancelled; });
                               // The return below dereferences this pointer, so Instantiate has to
                               // run the callback before it returns.
                               made = &dialog;
                             }},
                            &parent);
  return *made;
}

TEST(UILoadingProgressTest, SwallowsTheBackKeyShowsOnceAndClosesOnce) {
  shell_tests::ShellWorld shell;
  int beneath = 0;
  BackButton::AddAction([&] { ++beneath; });
  Counts counts;
  UILoadingProgress& dialog = MakeDialog(*shell.root, counts);
  // Taken while the dialog exists: closing destroys the component, and the later IsAlive check
  // needs only the pointer.
  engine::Node* node = &dialog.node();
  shell.world.Step();
  EXPECT_EQ(BackButton::ActionCount(), 3u);

  shell.world.PressKey(engine::kBackKey);
  EXPECT_EQ(beneath, 0) << "the back key is swallowed while the dialog is up";
  EXPECT_EQ(BackButton::ActionCount(), 3u);
  EXPECT_FALSE(shell.world.engine().QuitRequested());
  // 0.3 seconds outlasts the 0.2 second tween, so the scale has reached 1 by the checks.
  shell.world.StepSeconds(0.3);
  EXPECT_EQ(counts.shown, 1);
  EXPECT_FLOAT_EQ(node->localScale.x, 1);
  EXPECT_NE(node->FindChild("Spinner")->localRotation, 0) << "the indicator spins";

  dialog.Close();
  dialog.Close();
  EXPECT_EQ(BackButton::ActionCount(), 2u) << "a second close pops nothing more";
  shell.world.StepSeconds(0.3);
  EXPECT_EQ(counts.cancelled, 1);
  EXPECT_EQ(counts.shown, 1) << "the end of closing does not show it again";
  EXPECT_FALSE(engine::SceneRuntime::IsAlive(node));

  shell.world.StepSeconds(0.6);
  shell.world.PressKey(engine::kBackKey);
  EXPECT_EQ(beneath, 1) << "the next back key reaches the action that was there before";
}

TEST(UILoadingProgressTest, ACloseBeforeSetUpOrADestroyLeavesOtherActionsAlone) {
  shell_tests::ShellWorld shell;
  BackButton::AddAction([] {});
  Counts early;
  UILoadingProgress& waiting = MakeDialog(*shell.root, early, false);
  // Closes while the node is inactive and no frame has run, so the count stays at the two actions
  // that were there before.
  waiting.Close();
  EXPECT_EQ(BackButton::ActionCount(), 2u);
  waiting.node().SetActive(true);
  shell.world.Step(2);
  EXPECT_EQ(BackButton::ActionCount(), 2u) << "it never pushed, so it pops nothing";
  EXPECT_EQ(early.cancelled, 1);
  EXPECT_EQ(early.shown, 0);

  Counts dropped;
  UILoadingProgress& owned = MakeDialog(*shell.root, dropped);
  shell.world.Step();
  EXPECT_EQ(BackButton::ActionCount(), 3u);
  // Destroyed without a Close, so the drop from three to two has to come from the dialog's
  // teardown.
  engine::Node::Destroy(&owned.node());
  shell.world.Step();
  EXPECT_EQ(BackButton::ActionCount(), 2u) << "a dialog destroyed by its owner takes its back action along";
}

}  // namespace
