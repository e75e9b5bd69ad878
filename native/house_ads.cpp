/*
 * Decides when a house promotion may appear, builds it under the host node and reports its life to
 * the listeners. A full-screen promo goes through Show, whose overlay calls back into Clicked and
 * Closed; the banner is built and removed by UpdateBanner from the wanted flag, the disabled
 * setting and the catalog. Closing an interstitial stores the time that later requests are
 * measured against. Tick must run each frame, as it reopens a held interstitial and unloads
 * textures after a promo is gone. Widget callbacks hold a weak reference to alive_, so they do
 * nothing once this object is destroyed.
 */
#include "native/house_ads.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/native/native_messages.h"
#include "engine/store/settings_store.h"
#include "engine/ui/anchor.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/modal_windows.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_canvas.h"
#include "native/listeners.h"
#include "native/overlay_pieces.h"
#include "native/promo_overlay.h"

namespace native {
namespace {

// These strings are both the listener group keys and the group names passed to PostAdEvent, so
// changing one affects registration and messages alike.
constexpr const char* kInterstitial = "interstitial";
constexpr const char* kRewarded = "rewardedVideo";
constexpr const char* kBanner = "banner";
// Below the full-screen windows, above the console.
constexpr int kBannerDepth = kOverlayDepth - 10;

const char* GroupOf(PromoKind kind) {
  switch (kind) {
    case PromoKind::Interstitial:
      return kInterstitial;
    case PromoKind::Rewarded:
      return kRewarded;
    case PromoKind::Banner:
      return kBanner;
  }
  return kInterstitial;
}

double UnixSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

// Keeps a reference to the listeners, which must outlive this object. The wall clock is read here
// once; NowSeconds adds the frame clock's progress to it.
HouseAds::HouseAds(const Listeners& listeners, std::function<engine::Node*()> host)
    : listeners_(listeners), host_(std::move(host)), catalog_(PromoCatalog::Load()) {
  epochBase_ = UnixSeconds();
  unscaledBase_ = engine::Time::unscaledTime;
}

// The nodes hang under a host this object does not own, so they are destroyed explicitly.
HouseAds::~HouseAds() {
  if (overlay_) engine::Node::Destroy(&overlay_->node());
  if (banner_) engine::Node::Destroy(banner_);
}

void HouseAds::Reload() { catalog_ = PromoCatalog::Load(); }

// Forgets the pointers without destroying the nodes, which go down with the host. bannerWanted_ is
// kept, so a later UpdateBanner can build the strip again.
void HouseAds::HostGone() {
  overlay_ = nullptr;
  banner_ = nullptr;
}

// Unix seconds that advance with the frame clock (unscaled), so a run on a fixed clock is repeatable.
double HouseAds::NowSeconds() const {
  // With epochBase_ 1000 and unscaledBase_ 5, a frame time of 12 gives 1007. If the frame clock
  // then drops to 2, the base follows it and the result restarts at 1000, so it does not fall
  // below epochBase_.
  if (engine::Time::unscaledTime < unscaledBase_) unscaledBase_ = engine::Time::unscaledTime;
  return epochBase_ + (engine::Time::unscaledTime - unscaledBase_);
}

// Depends on content alone: the delay and the disabled setting are not consulted, and other group
// names get no message.
void HouseAds::ListenerAdded(const std::string& group) {
  if (group == kInterstitial && catalog_.Has(PromoKind::Interstitial)) listeners_.PostAdEvent(group, "ready");
  if (group == kRewarded && catalog_.Has(PromoKind::Rewarded)) listeners_.PostAdEvent(group, "ready");
  if (group == kBanner && catalog_.Has(PromoKind::Banner)) listeners_.PostAdEvent(group, "ready");
}

// An object set through SetInterstitialListener takes precedence; without one the answer goes to
// the listener of the "interstitial" group.
void HouseAds::PostInterstitialAnswer(const std::string& method) {
  if (!interstitialListener_.empty())
    engine::NativeMessages::Post(interstitialListener_, method, "");
  else
    listeners_.Post(kInterstitial, method, "");
}

// The new listener is answered straight away, from whether the catalog has content, and not when
// an interstitial is later requested.
bool HouseAds::SetInterstitialListener(const std::string& objectName) {
  interstitialListener_ = objectName;
  PostInterstitialAnswer(catalog_.Has(PromoKind::Interstitial) ? "onInterstitialLoaded" : "onInterstitialFailed");
  return true;
}

void HouseAds::RemoveInterstitialListener() { interstitialListener_.clear(); }

// Open modal windows are not considered here, so this can be true while ShowInterstitial would
// hold the request.
bool HouseAds::IsInterstitialReady() const {
  return catalog_.Has(PromoKind::Interstitial) && !IsAdDisabled() && !overlay_ &&
         TimeAfterInterstitial() >= InterstitialDelay();
}

bool HouseAds::IsRewardedReady() const { return catalog_.Has(PromoKind::Rewarded) && !overlay_; }

// Missing content is the one refusal that is answered with a message; the others return with at
// most a log line.
void HouseAds::ShowInterstitial() {
  if (!catalog_.Has(PromoKind::Interstitial)) {
    engine::Log::Info("House ads: no interstitial content in the Promo folder");
    PostInterstitialAnswer("onInterstitialFailed");
    return;
  }
  if (overlay_) return;
  if (IsAdDisabled()) {
    engine::Log::Info("House ads: ads are disabled; no interstitial");
    return;
  }
  // Never under another window (the first start's consent): it opens once that one is answered.
  if (engine::ModalWindows::AnyOpen()) {
    // Repeated requests while a window is open collapse into one held request, logged once.
    if (!interstitialHeld_) engine::Log::Info("House ads: interstitial held until the open window is answered");
    interstitialHeld_ = true;
    return;
  }
  // Checked after the hold, so a held request is measured against the delay when it is retried.
  // With a delay of 60, 59 seconds is skipped and 60 passes.
  if (const int after = TimeAfterInterstitial(); after < InterstitialDelay()) {
    engine::Log::Info("House ads: interstitial skipped, " + std::to_string(after) + " s since the last of a " +
                      std::to_string(InterstitialDelay()) + " s delay");
    return;
  }
  // The Has check at the top is what allows Next's result to be dereferenced without a test.
  Show(PromoKind::Interstitial, *catalog_.Next(PromoKind::Interstitial));
}

// Neither the disabled setting nor the interstitial delay applies to rewarded promos.
void HouseAds::ShowRewarded() {
  if (overlay_) return;
  auto promo = catalog_.Next(PromoKind::Rewarded);
  if (!promo) {
    engine::Log::Info("House ads: no rewarded content in the Promo folder");
    return;
  }
  Show(PromoKind::Rewarded, *promo);
}

// Without a host nothing opens and no "imp" is posted.
void HouseAds::Show(PromoKind kind, const Promo& promo) {
  engine::Node* host = host_ ? host_() : nullptr;
  if (!host) return;
  const std::string group = GroupOf(kind);
  auto& overlay = OpenWindow<PromoOverlay>(
      *host, kind == PromoKind::Interstitial ? "HouseInterstitial" : "HouseRewarded", [&](PromoOverlay& o) {
        o.promo = promo;
        // The promo is copied into the callbacks, so they do not depend on the catalog, which
        // Reload may replace while the overlay is open. The alive check must come before any use
        // of this.
        o.onClick = [this, alive = std::weak_ptr<int>(alive_), group, promo] {
          if (!alive.expired()) Clicked(group, promo);
        };
        o.onClosed = [this, alive = std::weak_ptr<int>(alive_), kind, promo](bool watched) {
          if (!alive.expired()) Closed(kind, promo, watched);
        };
      });
  overlay_ = &overlay;
  // Cancels an unload still pending from an earlier promo: one closed at frame 100 schedules frame
  // 102, which could otherwise arrive while this overlay is showing.
  releaseAtFrame_ = -1;
  listeners_.PostAdEvent(group, "imp");
}

// Serves overlays and the banner alike; the group comparison limits the cross-promotion message to
// banner clicks.
void HouseAds::Clicked(const std::string& group, const Promo& promo) {
  engine::Device::OpenURL(promo.link);
  listeners_.PostAdEvent(group, "click");
  if (group == kBanner && !crossObject_.empty()) engine::NativeMessages::Post(crossObject_, crossMethod_, "");
}

// The delay runs from closing, not opening, because the time is stored here. A reward that was
// earned is posted before "closed".
void HouseAds::Closed(PromoKind kind, const Promo& promo, bool watched) {
  overlay_ = nullptr;
  const std::string group = GroupOf(kind);
  if (kind == PromoKind::Interstitial) {
    char text[32];
    // to_chars ignores the locale and writes no terminating zero, so the string is built from the
    // returned end. TimeAfterInterstitial reads the text back with from_chars.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, NowSeconds(), std::chars_format::fixed, 3);
    engine::SettingsStore::SetString(kLastInterstitialKey, std::string(text, ec == std::errc() ? end : text));
  }
  if (kind == PromoKind::Rewarded && watched) listeners_.PostReward(group, promo.reward);
  listeners_.PostAdEvent(group, "closed");
  // The promo's textures go once no frame draws them any more.
  releaseAtFrame_ = engine::Time::frameCount + 2;
}

// Both ends are accepted. A delay of 0 lets interstitials follow one another directly, since no
// elapsed time is below it.
bool HouseAds::SetInterstitialDelay(int seconds) {
  if (seconds < 0 || seconds > kMaxDelaySeconds) return false;
  engine::SettingsStore::SetInt(kDelayKey, seconds);
  return true;
}

int HouseAds::InterstitialDelay() const {
  if (!engine::SettingsStore::HasKey(kDelayKey)) return kDefaultDelaySeconds;
  return engine::SettingsStore::GetInt(kDelayKey, kDefaultDelaySeconds);
}

int HouseAds::TimeAfterInterstitial() const {
  constexpr int kNever = std::numeric_limits<int>::max();
  const std::string stored = engine::SettingsStore::GetString(kLastInterstitialKey);
  double last = 0;
  const auto [end, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), last);
  // The whole text must parse, so "12x" counts as no time stored. from_chars also accepts "inf"
  // and "nan", hence the isfinite test.
  if (stored.empty() || ec != std::errc() || end != stored.data() + stored.size() || !std::isfinite(last))
    return kNever;
  const double after = NowSeconds() - last;
  // A time in the future (the clock was set back) counts as just now.
  if (after < 0) return 0;
  // Capped before the cast, because converting a double beyond the int range is undefined.
  // Fractions are dropped: 42.7 becomes 42.
  return after >= kNever ? kNever : static_cast<int>(after);
}

bool HouseAds::IsAdDisabled() const { return engine::SettingsStore::GetInt(kDisabledKey) == 1; }

// The banner follows the setting at once, and returns on enabling if it is still wanted; an
// overlay already open stays.
void HouseAds::SetAdDisabled(bool disabled) {
  engine::SettingsStore::SetInt(kDisabledKey, disabled ? 1 : 0);
  UpdateBanner();
}

void HouseAds::SetBannerVisible(bool visible) {
  bannerWanted_ = visible;
  UpdateBanner();
}

// Brings the strip in line with the current conditions and can be called repeatedly: an existing
// banner is kept, with no second "imp". If there is no host, the wish stays in bannerWanted_ for
// the next call.
void HouseAds::UpdateBanner() {
  const bool show = bannerWanted_ && !IsAdDisabled() && catalog_.Has(PromoKind::Banner);
  if (!show) {
    if (banner_) {
      engine::Node::Destroy(banner_);
      banner_ = nullptr;
      releaseAtFrame_ = engine::Time::frameCount + 2;
    }
    return;
  }
  if (banner_) return;
  engine::Node* host = host_ ? host_() : nullptr;
  if (!host) return;
  const Promo promo = *catalog_.Next(PromoKind::Banner);
  // Places the centre half a strip above the bottom edge: for a canvas 1080 high, 45 - 540 = -495.
  engine::Node& node = OverlayNode(*host, "HouseBanner", {0, kBannerHeight / 2 - engine::UiCanvas::Size().y / 2});
  OverlaySprite(node, PromoCatalog::kFolder, promo.image, {kBannerWidth, kBannerHeight}, kBannerDepth);
  // Kept on the bottom edge when the window changes size.
  auto& anchor = node.AddComponent<engine::Anchor>();
  anchor.bottom.enabled = true;
  if (!promo.title.empty())
    OverlayText(node, "HouseBannerTitle", promo.title, {-40, 0}, 20, {440, 28}, kBannerDepth + 1);
  node.AddComponent<engine::BoxCollider>();
  auto& button = node.AddComponent<engine::Button>();
  button.pressedColor = button.normalColor;
  button.onClick.SubscribeForever([this, alive = std::weak_ptr<int>(alive_), promo] {
    if (!alive.expired()) Clicked(kBanner, promo);
  });
  banner_ = &node;
  listeners_.PostAdEvent(kBanner, "imp");
}

// Gives the size whether or not the strip is showing. At a scale of 1.5 the width is 1092 and the
// height 135.
int HouseAds::BannerWidth() const {
  return catalog_.Has(PromoKind::Banner) ? static_cast<int>(std::lround(kBannerWidth * engine::UiCanvas::Scale())) : 0;
}

int HouseAds::BannerHeight() const {
  return catalog_.Has(PromoKind::Banner) ? static_cast<int>(std::lround(kBannerHeight * engine::UiCanvas::Scale())) : 0;
}

void HouseAds::EnableCross(const std::string& objectName, const std::string& method) {
  crossObject_ = objectName;
  crossMethod_ = method;
}

void HouseAds::Tick() {
  if (interstitialHeld_ && !engine::ModalWindows::AnyOpen()) {
    // Cleared before the call, because ShowInterstitial runs all its checks again and may set the
    // flag anew.
    interstitialHeld_ = false;
    ShowInterstitial();
  }
  // -1 means no unload is scheduled.
  if (releaseAtFrame_ >= 0 && engine::Time::frameCount >= releaseAtFrame_) {
    releaseAtFrame_ = -1;
    engine::Resources::UnloadUnusedAssets();
  }
}

}  // namespace native
