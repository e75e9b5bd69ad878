/*
 * Turns an interstitial's impression into a stored pause and ends it when the advert closes or the
 * user resumes. PauseApp and UnpauseApp are the two transitions: both write the settings key and
 * paused_, run a shared action list and set the overlay. Awake reads the key left by an earlier
 * run or scene, and Start restores that pause. pausedByInterstitial_ ties a pause to its advert,
 * so closing an advert leaves a pause from a button or an earlier run in place.
 */
#include "shell/full_screen_banner_controller.h"

#include <utility>

#include "engine/core/node.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/collider.h"
#include "engine/ui/panel.h"
#include "events/ad.h"

namespace shell {
namespace {

// Overwrites the state of every collider in the subtree: one that was off for its own reasons
// comes on when the overlay shows.
void EnableColliders(engine::Node& node, bool enabled) {
  for (engine::Collider* collider : node.GetComponents<engine::Collider>()) collider->SetEnabled(enabled);
  for (const auto& child : node.children()) EnableColliders(*child, enabled);
}

}  // namespace

// Built on first use and shared by all controllers, so components may register before a controller
// exists, and the list outlives scenes.
OwnedActions& FullScreenBannerController::pauseActions() {
  static OwnedActions actions;
  return actions;
}

OwnedActions& FullScreenBannerController::unpauseActions() {
  static OwnedActions actions;
  return actions;
}

void FullScreenBannerController::AddPauseAction(Action action, const engine::Component* owner) {
  pauseActions().Add(std::move(action), owner);
}

void FullScreenBannerController::AddUnpauseAction(Action action, const engine::Component* owner) {
  unpauseActions().Add(std::move(action), owner);
}

// Subscribed as soon as the scene is built: the interstitial asked for as the scene loaded reports
// its impression before the first Start of the new scene.
void FullScreenBannerController::Awake() {
  // Read before subscribing: an impression sets the key to 1 itself, and a later read would take
  // that for an old pause.
  endedPaused_ = engine::SettingsStore::GetInt(kPausedKey) == 1;
  impression_ = events::Interstitial::Impression.Subscribe([this] { InterstitialImpression(); });
  closed_ = events::Interstitial::Closed.Subscribe([this] {
    if (paused_ && pausedByInterstitial_) UnpauseApp();
  });
}

void FullScreenBannerController::Start() {
  for (engine::Button* button : buttonsToShowFSBanner) {
    if (button)
      subscriptions_.push_back(button->onClick.Subscribe([this] {
        if (isTest) PauseApp();
      }));
  }
  if (showBannerAfterTime) Invoke([this] { ShowFullScreenBanner(); }, bannerShowTime);
  // A run that ended while paused: show the overlay so that its button can resume; otherwise
  // "FSPaused" would stay 1 and no impression would ever pause again.
  if (endedPaused_ && !paused_) {
    PauseApp();
  } else if (!paused_) {
    // Skipped when an impression has already paused between Awake and Start, which would otherwise
    // lose its overlay.
    ShowOverlay(false);
  }
}

void FullScreenBannerController::OnDestroy() {
  impression_.Reset();
  closed_.Reset();
  BackButton::RemoveAction(std::exchange(backAction_, 0));
}

void FullScreenBannerController::InterstitialImpression() {
  if (showBannerAfterTime && engine::SettingsStore::GetInt(kPausedKey) == 0) {
    PauseApp();
    pausedByInterstitial_ = true;
  }
}

void FullScreenBannerController::ShowFullScreenBanner() {
  if (isTest) PauseApp();
}

void FullScreenBannerController::PauseApp() {
  engine::SettingsStore::SetInt(kPausedKey, 1);
  paused_ = true;
  pauseActions().Run();
  ShowOverlay(true);
  if (!resumeButton_ && pauseScreen) resumeButton_ = pauseScreen->GetComponentInChildren<engine::Button>(true);
  if (resumeButton_ && !resumeHandle_.active())
    resumeHandle_ = resumeButton_->onClick.Subscribe([this] { UnpauseApp(); });
  // PauseApp may run again while paused. Without the check a second action would overwrite the id
  // of the first, which could then no longer be removed.
  if (!backAction_ && BackButton::StackExists()) backAction_ = BackButton::AddAction([this] { UnpauseApp(); });
}

void FullScreenBannerController::UnpauseApp() {
  resumeHandle_.Reset();
  BackButton::RemoveAction(std::exchange(backAction_, 0));
  pausedByInterstitial_ = false;
  ShowOverlay(false);
  // Key and flag are reset before the actions run, so an action that reads the key finds 0.
  engine::SettingsStore::SetInt(kPausedKey, 0);
  paused_ = false;
  unpauseActions().Run();
  if (showBannerAfterTime) Invoke([this] { ShowFullScreenBanner(); }, bannerShowTime);
}

void FullScreenBannerController::ShowOverlay(bool shown) {
  if (!pauseScreen) return;
  if (auto* panel = pauseScreen->GetComponent<engine::Panel>()) panel->alpha = shown ? 1.f : 0.f;
  // Alpha 0 only makes the overlay invisible; its hit areas have to go off as well.
  EnableColliders(*pauseScreen, shown);
}

bool FullScreenBannerController::overlayShown() const {
  const auto* panel = pauseScreen ? pauseScreen->GetComponent<engine::Panel>() : nullptr;
  return panel && panel->alpha > 0;
}

}  // namespace shell
