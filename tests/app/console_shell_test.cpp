// The app shell's pieces in the console scene as a person meets them: the follow-us column in the
// settings panel, the loading dialog while a device file loads for a deck, and the pause overlay
// after an interstitial.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/scenes/console_scene.h"
#include "console/sound_pack.h"
#include "console_start.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/core/node.h"
#include "engine/core/scene_runtime.h"
#include "engine/input/input.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/panel.h"
#include "events/ad.h"
#include "shell/back_button.h"
#include "shell/full_screen_banner_controller.h"
#include "shell/ui_follow_us.h"
#include "support/ui_world.h"

namespace {

using engine::Node;

class ConsoleShellTest : public ::testing::Test {
 protected:
  ConsoleShellTest() {
    engine::SettingsStore::DeleteAll();
    shell::BackButton::Forget();
    events::Ad::ResetState();
    testing_support::StartConsole(world);
    world.Step(2);
  }
  ~ConsoleShellTest() override {
    engine::SceneManager::UnloadAll();
    engine::AudioListener::SetPause(false);
    shell::BackButton::Forget();
    events::Ad::ResetState();
    engine::Input::Reset();
  }
  void Tap(const std::string& name) {
    world.Tap(*Node::Find(name));
    world.StepSeconds(0.5);
  }
  void Back() {
    world.PressKey(engine::kBackKey);
    world.StepSeconds(0.75);
  }

  testing_support::TempArtwork data;  // no sound packs, no artwork
  testing_support::UiWorld world{testing_support::World::HeadlessOptions(1.0 / 20)};
};

TEST_F(ConsoleShellTest, TheFollowUsColumnOpensFromTheSettingsPanelAndTheBackKeyClosesIt) {
  Tap("SettingsBtn");
  const std::size_t withSettings = shell::BackButton::ActionCount();
  auto* followUs = Node::Find("FollowUsBtn")->GetComponent<shell::UIFollowUs>();
  ASSERT_NE(followUs, nullptr);
  EXPECT_FALSE(followUs->linkButtons().empty());
  Tap("FollowUsBtn");
  EXPECT_TRUE(followUs->showing());
  EXPECT_EQ(shell::BackButton::ActionCount(), withSettings + 1);
  Back();
  EXPECT_FALSE(followUs->showing());
  EXPECT_EQ(shell::BackButton::ActionCount(), withSettings) << "the column closed, the settings panel stays";
  EXPECT_FALSE(world.engine().QuitRequested());

  // Open again, then close the settings panel under it: the column goes with its toggle.
  Tap("FollowUsBtn");
  ASSERT_TRUE(followUs->showing());
  Node::Find("SettingsBtn")->GetComponent<engine::Button>()->Click();
  world.Step(2);
  EXPECT_FALSE(followUs->showing());
  EXPECT_EQ(shell::BackButton::ActionCount(), 1u) << "both back actions are gone";
}

TEST_F(ConsoleShellTest, ALoadingDeviceFileShowsTheLoadingDialogWhichSwallowsTheBackKey) {
  auto* pack = Node::Find("UI Root")->GetComponent<console::SoundPack>();
  pack->loading.Raise(true);
  pack->loading.Raise(true);  // a second load while the first is up: one dialog
  world.Step();
  Node* dialog = Node::Find("LoadingProgress(Clone)");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(shell::BackButton::ActionCount(), 2u);
  Back();
  EXPECT_FALSE(world.engine().QuitRequested()) << "the dialog swallows the back key";
  pack->loading.Raise(false);
  world.StepSeconds(0.5);
  EXPECT_FALSE(engine::SceneRuntime::IsAlive(dialog));
  EXPECT_EQ(shell::BackButton::ActionCount(), 1u);
}

// An interstitial's impression pauses the console behind the advert; closing the advert resumes
// it at once (no pause overlay asks for another tap). A pause that outlives its advert (a run
// that ended paused) waits for the overlay's button or the back key, which resumes and never quits.
TEST_F(ConsoleShellTest, AnInterstitialPausesTheConsoleUntilTheAdvertClosesOrTheOverlayIsAnswered) {
  auto* overlay = Node::Find("PauseScreen")->GetComponent<engine::Panel>();
  EXPECT_EQ(overlay->alpha, 0);
  events::Interstitial::OnImpressionEvent();
  world.Step();
  EXPECT_EQ(overlay->alpha, 1);
  EXPECT_TRUE(engine::AudioListener::pause());
  events::Interstitial::OnClosedEvent();
  world.Step();
  EXPECT_EQ(overlay->alpha, 0);
  EXPECT_FALSE(engine::AudioListener::pause());
  EXPECT_EQ(engine::SettingsStore::GetInt(shell::FullScreenBannerController::kPausedKey), 0);

  events::Interstitial::OnImpressionEvent();
  world.Step();
  ASSERT_EQ(overlay->alpha, 1);
  world.PressKey(engine::kBackKey);
  EXPECT_EQ(overlay->alpha, 0);
  EXPECT_FALSE(engine::AudioListener::pause());
  EXPECT_FALSE(world.engine().QuitRequested());
  EXPECT_EQ(shell::BackButton::ActionCount(), 1u);

  world.StepSeconds(1);
  events::Interstitial::OnImpressionEvent();
  world.Step();
  Tap("ResumeBtn");
  EXPECT_EQ(overlay->alpha, 0);
  EXPECT_FALSE(engine::AudioListener::pause());
  EXPECT_EQ(shell::BackButton::ActionCount(), 1u);
}

}  // namespace
