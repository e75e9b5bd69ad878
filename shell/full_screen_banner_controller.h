#pragma once
// Puts the application into a paused state with a full-screen pause overlay each time an
// interstitial has been on screen, and out of it when the overlay's button or the back key is
// tapped. An interstitial that the user closes takes its pause with it: no overlay asks for
// another tap after an advert just closed. Other
// components register actions to run on pausing and on resuming; each belongs to a component
// and is dropped with it. The paused state is kept in the settings store ("FSPaused"), so a run
// that ended while paused starts paused: the overlay shows with its resume button. In test mode
// a timer and chosen buttons pause too. Main thread.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "shell/back_button.h"
#include "shell/owned_actions.h"

namespace engine {
class Button;
class Node;
}  // namespace engine

namespace shell {

class FullScreenBannerController : public engine::Component {
 public:
  static constexpr const char* kPausedKey = "FSPaused";

  // Set with the scene.
  bool showBannerAfterTime = true;
  float bannerShowTime = 60;  // seconds, the test timer's delay
  std::vector<engine::Button*> buttonsToShowFSBanner;
  // The overlay: a Panel whose alpha shows (1) or hides (0) it, with a button among its children.
  // Its hit areas are on only while it shows.
  engine::Node* pauseScreen = nullptr;
  bool isTest = false;

  static void AddPauseAction(Action action, const engine::Component* owner);
  static void AddUnpauseAction(Action action, const engine::Component* owner);
  static OwnedActions& pauseActions();
  static OwnedActions& unpauseActions();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void PauseApp();
  void UnpauseApp();
  void BannerClick() { PauseApp(); }
  // Pauses in test mode only.
  void ShowFullScreenBanner();
  void InterstitialImpression();

  bool overlayShown() const;

 private:
  std::vector<engine::Subscription> subscriptions_;
  void ShowOverlay(bool shown);

  bool endedPaused_ = false;  // "FSPaused" was 1 when the scene was built
  bool paused_ = false;
  engine::Subscription impression_;
  engine::Subscription closed_;
  bool pausedByInterstitial_ = false;
  ActionId backAction_ = 0;  // the back key resumes while the overlay shows
  engine::Button* resumeButton_ = nullptr;
  engine::Subscription resumeHandle_;
};

}  // namespace shell
