#include "native/back_action.h"

#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "shell/back_button.h"
#include "support/ui_world.h"

namespace {

// The first start: the consent window opens, the house advert opens above it, and the consent
// decision (the window's own button) closes the window below. The back key then closes the
// advert, not a window that is gone.
TEST(BackActionTest, AWindowClosedUnderAnotherLeavesTheBackKeyToTheOneAbove) {
  shell::BackButton::Forget();
  testing_support::UiWorld world;
  world.LoadList({{"Boot", [] {}},
                  {"Launch", [] {}},
                  {"Console", [] { engine::Node::Create("Back").AddComponent<shell::BackButton>(); }}},
                 shell::BackButton::menuScene);
  native::BackAction consent, advert;
  int consentClosed = 0, advertClosed = 0;
  consent.Open([&] {
    ++consentClosed;
    consent.Close();
  });
  advert.Open([&] {
    ++advertClosed;
    advert.Close();
  });
  EXPECT_EQ(shell::BackButton::ActionCount(), 3u);
  consent.Close();
  world.PressKey(engine::kBackKey);
  EXPECT_EQ(advertClosed, 1);
  EXPECT_EQ(consentClosed, 0);
  EXPECT_EQ(shell::BackButton::ActionCount(), 1u);
  EXPECT_FALSE(world.engine().QuitRequested());
  engine::SceneManager::UnloadAll();
  shell::BackButton::Forget();
  engine::Input::Reset();
}

}  // namespace
