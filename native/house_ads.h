#pragma once
// The advertising side of the desktop services: house promotions from the packaged "Promo"
// folder instead of an ad network. Interstitials (at most one per interstitial delay, never while
// ads are disabled), rewarded promos (the reward is paid when the user stays the promo's minimum
// view time) and a banner strip along the bottom of the screen. Every answer is a native message
// to the registered listener, as an ad library would send it:
//   onAdEvent {"bannerType": "interstitial" | "rewardedVideo" | "banner", "event": "ready" |
//             "imp" | "click" | "closed" | "success" (with "data": {"reward": n})},
//   onInterstitialLoaded / onInterstitialFailed to the interstitial listener.
// The delay, the time of the last interstitial and the disabled choice persist in the settings
// store under "twindeck.ads.*". Main thread.
#include <functional>
#include <memory>
#include <string>

#include "native/promo_catalog.h"

namespace engine {
class Node;
}

namespace native {

class Listeners;
class PromoOverlay;

class HouseAds {
 public:
  static constexpr const char* kDelayKey = "twindeck.ads.interstitialDelay";
  static constexpr const char* kLastInterstitialKey =
      "twindeck.ads.lastInterstitial";  // Unix seconds (text, ms precision)
  static constexpr const char* kDisabledKey = "twindeck.ads.disabled";
  static constexpr int kDefaultDelaySeconds = 60;
  static constexpr int kMaxDelaySeconds = 24 * 60 * 60;
  // The banner strip's size in UI pixels.
  static constexpr float kBannerWidth = 728;
  static constexpr float kBannerHeight = 90;

  // `host` gives the node under which windows are built (it survives scene loads).
  HouseAds(const Listeners& listeners, std::function<engine::Node*()> host);
  ~HouseAds();

  // A listener group was added: "ready" for the kinds that have content.
  void ListenerAdded(const std::string& group);
  // The object that hears onInterstitialLoaded/onInterstitialFailed. True: the listener is set.
  bool SetInterstitialListener(const std::string& objectName);
  void RemoveInterstitialListener();

  bool IsInterstitialReady() const;
  bool IsRewardedReady() const;
  void ShowInterstitial();
  void ShowRewarded();

  // 0..24 h; false (and unchanged) otherwise.
  bool SetInterstitialDelay(int seconds);
  int InterstitialDelay() const;
  // Whole seconds since the last interstitial closed, across restarts; the 32-bit maximum when
  // none ever has.
  int TimeAfterInterstitial() const;

  bool IsAdDisabled() const;
  void SetAdDisabled(bool disabled);
  void SetBannerVisible(bool visible);
  // In window pixels; 0 without banner content.
  int BannerWidth() const;
  int BannerHeight() const;
  // Banner clicks are also reported as `method` to `objectName` (cross-promotion).
  void EnableCross(const std::string& objectName, const std::string& method);

  // Once a frame.
  void Tick();
  PromoOverlay* overlay() const { return overlay_; }
  engine::Node* banner() const { return banner_; }
  // Re-reads the Promo folder.
  void Reload();
  // The host node is being destroyed with everything built under it.
  void HostGone();

 private:
  void Show(PromoKind kind, const Promo& promo);
  bool interstitialHeld_ = false;  // asked for while another window was open
  void Closed(PromoKind kind, const Promo& promo, bool watched);
  void Clicked(const std::string& group, const Promo& promo);
  void UpdateBanner();
  void PostInterstitialAnswer(const std::string& method);
  double NowSeconds() const;

  const Listeners& listeners_;
  std::function<engine::Node*()> host_;
  PromoCatalog catalog_;
  std::string interstitialListener_;
  std::string crossObject_, crossMethod_;
  PromoOverlay* overlay_ = nullptr;
  engine::Node* banner_ = nullptr;
  bool bannerWanted_ = false;
  long releaseAtFrame_ = -1;
  double epochBase_ = 0;
  mutable double unscaledBase_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace native
