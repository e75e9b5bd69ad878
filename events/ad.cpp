/*
 * Passes ad requests to NativeBridge and turns native reports into events. Requests that expect an
 * answer carry VeltoEvents::currentObjectName, which tells the native side where to send it; the
 * answer comes back later through one of the On... methods. Two pieces of static state span that
 * gap: the cross lock, taken by a click and released by UnlockCross, and disablingAdsIsInProgress,
 * held from DisableAd to OnFinishDisableAd.
 */
#include "events/ad.h"

#include "events/events_log.h"
#include "events/native_bridge.h"
#include "events/velto_events.h"

namespace events {

bool Ad::enableCrossRequired = false;
bool Ad::crossLockRequired = false;
bool Ad::crossIsLocked = false;
bool Ad::disablingAdsIsInProgress = false;
engine::Event<> Ad::Unknown;
engine::Event<> Ad::CrossClicked;
engine::Event<bool> Ad::FinishDisableAd;
engine::Event<bool> Ad::FinishEnableAd;
engine::Event<> Ad::Interstitial::Ready;
engine::Event<> Ad::Interstitial::CommercialReady;
engine::Event<> Ad::Interstitial::Impression;
engine::Event<> Ad::Interstitial::Closed;
engine::Event<> Ad::Interstitial::Unknown;
engine::Event<> Ad::RewardedVideo::Ready;
engine::Event<> Ad::RewardedVideo::Impression;
engine::Event<std::int32_t> Ad::RewardedVideo::Success;
engine::Event<> Ad::RewardedVideo::Closed;
engine::Event<> Ad::RewardedVideo::Unknown;

namespace {

bool PluginDebugMode() { return VeltoEvents::Instance && VeltoEvents::Instance->DebugMode; }

}  // namespace

// Without an object name the native side would have no receiver for clicks, so the request is only
// recorded. A lock already taken is left as it is.
void Ad::EnableCross(bool lockRequired) {
  crossLockRequired = lockRequired;
  if (!VeltoEvents::currentObjectName.empty()) {
    NativeBridge::EnableCross(VeltoEvents::currentObjectName);
  } else {
    enableCrossRequired = true;
  }
}

engine::Routine Ad::EnableCrossDeferred() {
  co_await engine::Until([] { return !VeltoEvents::currentObjectName.empty(); });
  if (PluginDebugMode()) EventsLog().Log("Enable cross from coroutine");
  NativeBridge::EnableCross(VeltoEvents::currentObjectName);
}

void Ad::UnlockCross() { crossIsLocked = false; }

void Ad::OnCrossClicked() {
  // With the lock required, two quick clicks raise CrossClicked once. The lock is taken before the
  // event is raised, so a handler may call UnlockCross to accept the next click.
  if (crossLockRequired) {
    if (crossIsLocked) return;
    crossIsLocked = true;
  }
  if (PluginDebugMode()) EventsLog().Log("Cross clicked event handled");
  CrossClicked.Raise();
}

void Ad::OnFinishDisableAd(bool success) {
  // The unlock comes before the event and the flag falls after it, so handlers already find clicks
  // accepted but still see the request as in progress. A failed answer does the same.
  UnlockCross();
  FinishDisableAd.Raise(success);
  disablingAdsIsInProgress = false;
}

void Ad::OnFinishEnableAd(bool success) { FinishEnableAd.Raise(success); }

void Ad::ResetState() {
  enableCrossRequired = crossLockRequired = crossIsLocked = disablingAdsIsInProgress = false;
  // The events with an argument have other types than Event<>, so they cannot share this list.
  for (auto* event : {&Unknown, &CrossClicked, &Interstitial::Ready, &Interstitial::CommercialReady,
                      &Interstitial::Impression, &Interstitial::Closed, &Interstitial::Unknown, &RewardedVideo::Ready,
                      &RewardedVideo::Impression, &RewardedVideo::Closed, &RewardedVideo::Unknown})
    event->Clear();
  FinishDisableAd.Clear();
  FinishEnableAd.Clear();
  RewardedVideo::Success.Clear();
}

bool Ad::Banner::IsAdDisabled() { return NativeBridge::IsAdDisabled(); }

void Ad::Banner::DisableAd() {
  // Set before the call, so an answer delivered during it is not overwritten afterwards.
  disablingAdsIsInProgress = true;
  NativeBridge::DisableAd(VeltoEvents::currentObjectName);
}

void Ad::Banner::EnableAd() { NativeBridge::EnableAd(VeltoEvents::currentObjectName); }

void Ad::Banner::SetBannerVisible(bool value) { NativeBridge::SetBannerVisible(value); }

// A first answer of 0 leads to a second query: 0 then 320 gives 320, 0 twice gives 0.
std::int32_t Ad::Banner::GetBannerWidth() {
  const std::int32_t width = NativeBridge::GetBannerWidth();
  return width != 0 ? width : defaultBannerWidth();
}

std::int32_t Ad::Banner::GetBannerHeight() {
  const std::int32_t height = NativeBridge::GetBannerHeight();
  return height != 0 ? height : defaultBannerHeight();
}

std::int32_t Ad::Banner::defaultBannerWidth() { return NativeBridge::GetBannerWidth(); }
std::int32_t Ad::Banner::defaultBannerHeight() { return NativeBridge::GetBannerHeight(); }

bool Ad::Interstitial::IsReady() { return NativeBridge::IsInterstitialReady(); }
bool Ad::Interstitial::IsCommercialReady() { return NativeBridge::IsCommercialReady(); }
void Ad::Interstitial::Show() { NativeBridge::ShowInterstitial(); }
bool Ad::Interstitial::setInterstitialDelay(std::int32_t seconds) {
  return NativeBridge::setInterstitialDelay(seconds);
}
std::int32_t Ad::Interstitial::getCurrentInterstitialDelay() { return NativeBridge::getCurrentInterstitialDelay(); }
std::int32_t Ad::Interstitial::TimeAfterInterstitial() { return NativeBridge::TimeAfterInterstitial(); }

bool Ad::RewardedVideo::IsReady() { return NativeBridge::IsRewardedVideoReady(); }
void Ad::RewardedVideo::Show() { NativeBridge::ShowRewardedVideo(); }

}  // namespace events
