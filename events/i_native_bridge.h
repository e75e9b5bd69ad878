#pragma once
// The events plugin's way to the platform's native advertising, consent, sharing and connectivity
// services: one implementation per platform, held by NativeBridge. Answers come back as native
// messages to the scene object "VeltoEvents". Main thread only. A failed native call never reaches
// the caller: it is logged and the operation answers false, 0 or empty text.
#include <cstdint>
#include <map>
#include <string>

namespace events {

// Share parameters, sent in key order.
using ShareParameters = std::map<std::string, std::string>;

class INativeBridge {
 public:
  virtual ~INativeBridge() = default;

  virtual bool GetDebugMode() const = 0;
  virtual void SetDebugMode(bool value) = 0;

  virtual void NewSceneEvent() = 0;
  virtual void PauseSceneEvent() = 0;
  virtual void ResumeSceneEvent() = 0;
  virtual void ApplicationInactiveEvent() = 0;
  virtual void OrientationChangeEvent() = 0;

  // bannerType: "banner", "interstitial", "video", "rewardedVideo", "sharing", "internet", "policy".
  virtual void AddAdListener(const std::string& objectName, const std::string& bannerType) = 0;
  virtual void RemoveAdListener(const std::string& objectName, const std::string& bannerType) = 0;
  virtual void EnableCross(const std::string& objectName) = 0;
  virtual bool IsAdDisabled() = 0;
  virtual void DisableAd(const std::string& objectName) = 0;
  virtual void EnableAd(const std::string& objectName) = 0;
  virtual void SetBannerVisible(bool value) = 0;

  virtual bool SetInterstitialListener(const std::string& objectName) = 0;
  virtual void RemoveInterstitialListener() = 0;
  virtual bool IsInterstitialReady() = 0;
  virtual void ShowInterstitial() = 0;
  virtual bool setInterstitialDelay(std::int32_t seconds) = 0;
  virtual std::int32_t getCurrentInterstitialDelay() = 0;
  virtual std::int32_t TimeAfterInterstitial() = 0;
  virtual void ShowRewardedVideo() = 0;
  virtual bool IsRewardedVideoReady() = 0;
  virtual bool IsCommercialReady() = 0;
  virtual std::int32_t GetBannerWidth() = 0;
  virtual std::int32_t GetBannerHeight() = 0;

  virtual void ShowPolicyContent() = 0;
  virtual void ShowRegisterPolicyContent() = 0;
  virtual std::string GetPrivacyUrl() = 0;
  virtual std::string GetEulaUrl() = 0;
  virtual std::string GetTosUrl() = 0;
  virtual std::string GetRegisterText() = 0;
  virtual bool IsPolicyReady() = 0;
  virtual void StartGDPR() = 0;
  virtual bool IsPolicyShown() = 0;
  virtual bool IsBasePolicyRequired() = 0;
  virtual bool IsRegisterPolicyRequired() = 0;
  virtual bool IsBasePolicyAccepted() = 0;
  virtual bool IsRegisterPolicyAccepted() = 0;
  virtual bool IsRegisterPolicyRevoked() = 0;
  virtual std::string GetPolicyError() = 0;

  virtual void CheckInternetAccess(const std::string& url) = 0;
  // timeInterval as the native side counts it.
  virtual void StartInternetChecking(const std::string& url, std::int32_t timeInterval) = 0;
  virtual void StopInternetChecking() = 0;

  // A JSON array of network names, or empty text.
  virtual std::string GetSocialNetworks() = 0;
  virtual void Share(const std::string& networkName, const ShareParameters& parameters) = 0;
};

}  // namespace events
