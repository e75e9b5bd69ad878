#include "app/scenes/shell_overlays.h"

#include "app/scenes/scene_pieces.h"
#include "console/sound_pack.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/component.h"
#include "engine/ui/anchor.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/panel.h"
#include "engine/ui/tween_rotation.h"
#include "engine/ui/tween_scale.h"
#include "events/ad.h"
#include "shell/full_screen_banner_controller.h"
#include "shell/ui_loading_progress.h"

namespace app {
namespace {

using engine::Node;

// Above every console widget, the file browser and the help tour.
constexpr int kDepthOverlay = 40;

// Opens the dialog when the pack starts loading a device file and closes it when it is done.
class LoadingWhileDecoding : public engine::Component {
 public:
  console::SoundPack* pack = nullptr;

  void Awake() override {
    subscription_ = pack->loading.Subscribe([this](bool loading) { loading ? Open() : Close(); });
  }
  void OnDestroy() override { subscription_.Reset(); }

 private:
  void Open() {
    if (Dialog()) return;
    Node& dialog = Node::Instantiate(LoadingDialogTemplate(), &node());
    dialog_ = dialog.GetComponent<shell::UILoadingProgress>();
    lifetime_ = dialog_->lifetime();
  }
  void Close() {
    if (auto* dialog = Dialog()) dialog->Close();
    dialog_ = nullptr;
  }
  shell::UILoadingProgress* Dialog() const {
    return dialog_ && !lifetime_.expired() && !dialog_->isDestroyed() && !dialog_->isClosing() ? dialog_ : nullptr;
  }

  engine::Subscription subscription_;
  shell::UILoadingProgress* dialog_ = nullptr;
  std::weak_ptr<const void> lifetime_;
};

// The decks stop while the pause overlay is up: the audio pause is set with the overlay and
// cleared with the resume. An interstitial's "closed" lifts the events plugin's own audio pause
// while the overlay still shows, so it is set again right after (this subscribes later).
class PauseAudioWithOverlay : public engine::Component {
 public:
  shell::FullScreenBannerController* controller = nullptr;

  void Awake() override {
    shell::FullScreenBannerController::AddPauseAction([] { engine::AudioListener::SetPause(true); }, this);
    shell::FullScreenBannerController::AddUnpauseAction([] { engine::AudioListener::SetPause(false); }, this);
    closed_ = events::Interstitial::Closed.Subscribe([this] {
      if (controller->overlayShown()) engine::AudioListener::SetPause(true);
    });
  }
  void OnDestroy() override { closed_.Reset(); }

 private:
  engine::Subscription closed_;
};

}  // namespace

void BuildPauseOverlay(Node& root) {
  Node& overlay = Group(root, "PauseScreen");
  overlay.AddComponent<engine::Panel>().alpha = 0;
  Node& shade = Group(overlay, "PauseShade");
  AddSprite(shade, "PauseShade", {1280, 720}, kDepthOverlay);
  shade.AddComponent<engine::Anchor>().Stretch();
  shade.AddComponent<engine::BoxCollider>();  // the console beneath takes no touches meanwhile
  Text(overlay, "PauseTitle", Tr{"pause.title", "Paused"}, {0, 60}, 40, kTextBright, 800, kDepthOverlay + 1);
  Node& resume = Group(overlay, "ResumeBtn", {0, -40});
  AddSprite(resume, "BtnDialog", {260, 60}, kDepthOverlay + 1);
  resume.AddComponent<engine::Button>().pressedSprite = "BtnDialogOn";
  Text(resume, "ResumeText", Tr{"pause.resume", "Tap to resume"}, {}, 18, kTextBright, 240, kDepthOverlay + 2);

  auto& controller = Group(root, "FullScreenBannerController").AddComponent<shell::FullScreenBannerController>();
  controller.pauseScreen = &overlay;
  overlay.AddComponent<PauseAudioWithOverlay>().controller = &controller;
}

engine::NodeTemplate LoadingDialogTemplate() {
  return {"LoadingProgress", [](Node& dialog) {
            auto& scale = dialog.AddComponent<engine::TweenScale>();
            scale.from = {0, 0};
            scale.to = {1, 1};
            scale.duration = 0.2f;
            dialog.localScale = {0, 0};
            Node& backdrop = Group(dialog, "LoadingBackdrop");
            auto& shade = AddSprite(backdrop, "PauseShade", {1280, 720}, kDepthOverlay);
            backdrop.AddComponent<engine::BoxCollider>();  // swallows touches while it loads
            Node& spinner = Group(dialog, "LoadingSpinner", {0, 20});
            AddSprite(spinner, "Spinner", {96, 96}, kDepthOverlay + 1);
            auto& spin = spinner.AddComponent<engine::TweenRotation>();
            spin.from = 0;
            spin.to = -360;
            spin.duration = 1;
            spin.style = engine::Tweener::Style::Loop;
            Text(dialog, "LoadingProgressText", Tr{"loading.text", "Loading..."}, {0, -60}, 22, kTextBright, 400,
                 kDepthOverlay + 1);
            auto& progress = dialog.AddComponent<shell::UILoadingProgress>();
            progress.progress = &spin;
            progress.mBackgroud = &shade;
          }};
}

void ShowLoadingWhileDecoding(Node& root, console::SoundPack& pack) {
  Group(root, "LoadingWhileDecoding").AddComponent<LoadingWhileDecoding>().pack = &pack;
}

}  // namespace app
