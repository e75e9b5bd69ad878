#pragma once
// The one way the events plugin reaches the native side: a static facade over the build's bridge
// member (created on first use; which member is fixed when the program is built). Every operation
// forwards to INativeBridge and returns its answer unchanged, except GetSocialNetworks, which
// turns the JSON array text into a list. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "events/i_native_bridge.h"

namespace events {

class NativeBridge {
 public:
  // The held member, created on first use.
  static INativeBridge& Implementation();
  // Test seam: puts `bridge` in the slot (nullptr: the build's member again on next use).
  static void SetImplementation(std::unique_ptr<INativeBridge> bridge);

  static bool GetDebugMode() { return Implementation().GetDebugMode(); }
  static void SetDebugMode(bool value) { Implementation().SetDebugMode(value); }

  static void NewSceneEvent() { Implementation().NewSceneEvent(); }
  static void PauseSceneEvent() { Implementation().PauseSceneEvent(); }
  static void ResumeSceneEvent() { Implementation().ResumeSceneEvent(); }
  static void ApplicationInactiveEvent() { Implementation().ApplicationInactiveEvent(); }
  static void OrientationChangeEvent() { Implementation().OrientationChangeEvent(); }

  static void AddAdListener(const std::string& objectName, const std::string& bannerType) {
    Implementation().AddAdListener(objectName, bannerType);
  }
  static void RemoveAdListener(const std::string& objectName, const std::string& bannerType) {
    Implementation().RemoveAdListener(objectName, bannerType);
  }
  static void EnableCross(const std::string& objectName) { Implementation().EnableCross(objectName); }
  static bool IsAdDisabled() { return Implementation().IsAdDisabled(); }
  static void DisableAd(const std::string& objectName) { Implementation().DisableAd(objectName); }
  static void EnableAd(const std::string& objectName) { Implementation().EnableAd(objectName); }
  static void SetBannerVisible(bool value) { Implementation().SetBannerVisible(value); }

  static bool SetInterstitialListener(const std::string& objectName) {
    return Implementation().SetInterstitialListener(objectName);
  }
  static void RemoveInterstitialListener() { Implementation().RemoveInterstitialListener(); }
  static bool IsInterstitialReady() { return Implementation().IsInterstitialReady(); }
  static void ShowInterstitial() { Implementation().ShowInterstitial(); }
  static bool setInterstitialDelay(std::int32_t seconds) { return Implementation().setInterstitialDelay(seconds); }
  static std::int32_t getCurrentInterstitialDelay() { return Implementation().getCurrentInterstitialDelay(); }
  static std::int32_t TimeAfterInterstitial() { return Implementation().TimeAfterInterstitial(); }
  static void ShowRewardedVideo() { Implementation().ShowRewardedVideo(); }
  static bool IsRewardedVideoReady() { return Implementation().IsRewardedVideoReady(); }
  static bool IsCommercialReady() { return Implementation().IsCommercialReady(); }
  static std::int32_t GetBannerWidth() { return Implementation().GetBannerWidth(); }
  static std::int32_t GetBannerHeight() { return Implementation().GetBannerHeight(); }

  static void ShowPolicyContent() { Implementation().ShowPolicyContent(); }
  static void ShowRegisterPolicyContent() { Implementation().ShowRegisterPolicyContent(); }
  static std::string GetPrivacyUrl() { return Implementation().GetPrivacyUrl(); }
  static std::string GetEulaUrl() { return Implementation().GetEulaUrl(); }
  static std::string GetTosUrl() { return Implementation().GetTosUrl(); }
  static std::string GetRegisterText() { return Implementation().GetRegisterText(); }
  static bool IsPolicyReady() { return Implementation().IsPolicyReady(); }
  static void StartGDPR() { Implementation().StartGDPR(); }
  static bool IsPolicyShown() { return Implementation().IsPolicyShown(); }
  static bool IsBasePolicyRequired() { return Implementation().IsBasePolicyRequired(); }
  static bool IsRegisterPolicyRequired() { return Implementation().IsRegisterPolicyRequired(); }
  static bool IsBasePolicyAccepted() { return Implementation().IsBasePolicyAccepted(); }
  static bool IsRegisterPolicyAccepted() { return Implementation().IsRegisterPolicyAccepted(); }
  static bool IsRegisterPolicyRevoked() { return Implementation().IsRegisterPolicyRevoked(); }
  static std::string GetPolicyError() { return Implementation().GetPolicyError(); }

  static void CheckInternetAccess(const std::string& url) { Implementation().CheckInternetAccess(url); }
  static void StartInternetChecking(const std::string& url, std::int32_t timeInterval) {
    Implementation().StartInternetChecking(url, timeInterval);
  }
  static void StopInternetChecking() { Implementation().StopInternetChecking(); }

  // One entry per element of the native side's JSON array, in order; empty for empty text.
  static std::vector<std::string> GetSocialNetworks();
  static void Share(const std::string& networkName, const ShareParameters& parameters) {
    Implementation().Share(networkName, parameters);
  }
};

}  // namespace events
