#pragma once
// The advertising API the rest of the app uses: requests go straight to the native side through
// NativeBridge; what the native side reports comes back as these events (raised by VeltoEvents
// from its native messages). Whether an interstitial really shows is the native side's choice:
// callers learn it only from Impression and Closed. Events are raised only when subscribed.
// Main thread only.
#include <cstdint>

#include "engine/core/event.h"
#include "engine/core/routine.h"

namespace events {

class Ad {
 public:
  // Cross-promotion asked for before the plugin knew its object name; its start-up sends it.
  static bool enableCrossRequired;
  // After one cross-promotion click, further clicks are ignored until unlocked.
  static bool crossLockRequired;
  static bool crossIsLocked;
  // A disable-ads request is out and unanswered; new-scene events are held back meanwhile.
  static bool disablingAdsIsInProgress;

  static engine::Event<> Unknown;
  static engine::Event<> CrossClicked;
  static engine::Event<bool> FinishDisableAd;
  static engine::Event<bool> FinishEnableAd;

  static void EnableCross(bool lockRequired);
  // Waits a frame at a time for the plugin's object name, then asks for cross-promotion.
  static engine::Routine EnableCrossDeferred();
  static void UnlockCross();
  static void OnCrossClicked();
  static void OnFinishDisableAd(bool success);
  static void OnFinishEnableAd(bool success);
  static void OnAdUnknownEvent() { Unknown.Raise(); }

  class Banner {
   public:
    static bool IsAdDisabled();
    // Answered by the native message AdDisabledMessageHandler.
    static void DisableAd();
    // Answered by the native message AdEnabledMessageHandler.
    static void EnableAd();
    static void SetBannerVisible(bool value);
    // Pixels; a 0 from the native side is asked once more (the default size).
    static std::int32_t GetBannerWidth();
    static std::int32_t GetBannerHeight();
    static std::int32_t defaultBannerWidth();
    static std::int32_t defaultBannerHeight();
  };

  class Interstitial {
   public:
    static engine::Event<> Ready;
    static engine::Event<> CommercialReady;
    static engine::Event<> Impression;  // the interstitial is on screen
    static engine::Event<> Closed;
    static engine::Event<> Unknown;

    static bool IsReady();
    static bool IsCommercialReady();
    static void Show();
    static bool setInterstitialDelay(std::int32_t seconds);
    static std::int32_t getCurrentInterstitialDelay();
    // Seconds since the last interstitial, as the native side counts them.
    static std::int32_t TimeAfterInterstitial();

    static void OnReadyEvent() { Ready.Raise(); }
    static void OnCommercialReady() { CommercialReady.Raise(); }
    static void OnImpressionEvent() { Impression.Raise(); }
    static void OnClosedEvent() { Closed.Raise(); }
    static void OnUnknownEvent() { Unknown.Raise(); }
  };

  class RewardedVideo {
   public:
    static engine::Event<> Ready;
    static engine::Event<> Impression;
    static engine::Event<std::int32_t> Success;  // the reward
    static engine::Event<> Closed;
    static engine::Event<> Unknown;

    static bool IsReady();
    static void Show();

    static void OnReadyEvent() { Ready.Raise(); }
    static void OnImpressionEvent() { Impression.Raise(); }
    static void OnSuccessEvent(std::int32_t reward) { Success.Raise(reward); }
    static void OnClosedEvent() { Closed.Raise(); }
    static void OnUnknownEvent() { Unknown.Raise(); }
  };

  // Flags back to false and every subscription dropped (tests).
  static void ResetState();
};

using Banner = Ad::Banner;
using Interstitial = Ad::Interstitial;
using RewardedVideo = Ad::RewardedVideo;

}  // namespace events
