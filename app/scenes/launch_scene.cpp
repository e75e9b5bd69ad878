/*
 * Builds the launch screen as one tree under a single root, then gives the countdown label and the
 * skip button to the LaunchScreenManager.
 */
#include "app/scenes/launch_scene.h"

#include "app/scenes/scene_pieces.h"
#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_root.h"
#include "framework/localization_parser.h"
#include "shell/launch_screen_manager.h"

namespace app {

void BuildLaunchScene() {
  engine::Node& root = engine::Node::Create("UI Root");
  root.AddComponent<engine::UiRoot>();
  Group(root, "Localization").AddComponent<framework::Parser>();

  // Depth -1 keeps the background under the title, countdown and button at depth 1; the button's
  // own text is at 2.
  AddSprite(Group(root, "LaunchBackground"), "Background", {1280, 720}, -1);
  Text(root, "LaunchTitle", "TWIN DECK", {0, 90}, 56, kTextBright, 700, 1);
  engine::Label& countdown = Text(root, "LaunchText", "", {0, -10}, 28, kCyan, 1100, 1);

  engine::Node& skip = Group(root, "SkipBtn", {0, -150});
  AddSprite(skip, "BtnDialog", {170, 50}, 1);
  auto& skipButton = skip.AddComponent<engine::Button>();
  skipButton.pressedSprite = "BtnDialogOn";
  Text(skip, "SkipText", Tr{"launch.skip", "Skip"}, {}, 17, kTextBright, 150, 2);

  // Added after the widgets, because it takes pointers to the label and button built above.
  auto& launch = Group(root, "LaunchScreenManager").AddComponent<shell::LaunchScreenManager>();
  launch.DescriptionText = &countdown;
  launch.skipButton = &skipButton;
}

}  // namespace app
