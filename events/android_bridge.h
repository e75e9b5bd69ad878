#pragma once
// The Android member: every operation that reaches the native side calls a static method of the
// native class "com.qtx.events.Event" through the engine's native-class seam. The class handle is
// looked up on first use (and again after a failed look-up); Share never looks it up itself.
// Debug lines begin with the member's prefix ("Call Android. "). Main thread only.
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "engine/native/native_class.h"
#include "events/i_native_bridge.h"

namespace events {

class AndroidBridge : public INativeBridge {
 public:
  static constexpr const char* kClassName = "com.qtx.events.Event";

  AndroidBridge() : AndroidBridge("Call Android. ") {}

  bool GetDebugMode() const override { return debugMode_; }
  void SetDebugMode(bool value) override { debugMode_ = value; }

  void NewSceneEvent() override;
  void PauseSceneEvent() override;
  void ResumeSceneEvent() override;
  void ApplicationInactiveEvent() override;
  void OrientationChangeEvent() override;

  void AddAdListener(const std::string& objectName, const std::string& bannerType) override;
  void RemoveAdListener(const std::string& objectName, const std::string& bannerType) override;
  void EnableCross(const std::string& objectName) override;
  bool IsAdDisabled() override;
  void DisableAd(const std::string& objectName) override;
  void EnableAd(const std::string& objectName) override;
  void SetBannerVisible(bool value) override;

  bool SetInterstitialListener(const std::string& objectName) override;
  void RemoveInterstitialListener() override;
  bool IsInterstitialReady() override;
  void ShowInterstitial() override;
  bool setInterstitialDelay(std::int32_t seconds) override;
  std::int32_t getCurrentInterstitialDelay() override;
  std::int32_t TimeAfterInterstitial() override;
  void ShowRewardedVideo() override;
  bool IsRewardedVideoReady() override;
  bool IsCommercialReady() override;
  std::int32_t GetBannerWidth() override;
  std::int32_t GetBannerHeight() override;

  void ShowPolicyContent() override;
  void ShowRegisterPolicyContent() override;
  std::string GetPrivacyUrl() override;
  std::string GetEulaUrl() override;
  std::string GetTosUrl() override;
  std::string GetRegisterText() override;
  bool IsPolicyReady() override;
  void StartGDPR() override;
  bool IsPolicyShown() override;
  bool IsBasePolicyRequired() override;
  bool IsRegisterPolicyRequired() override;
  bool IsBasePolicyAccepted() override;
  bool IsRegisterPolicyAccepted() override;
  bool IsRegisterPolicyRevoked() override;
  std::string GetPolicyError() override;

  void CheckInternetAccess(const std::string& url) override;
  void StartInternetChecking(const std::string& url, std::int32_t timeInterval) override;
  void StopInternetChecking() override;

  std::string GetSocialNetworks() override;
  void Share(const std::string& networkName, const ShareParameters& parameters) override;

 protected:
  explicit AndroidBridge(std::string prefix) : prefix_(std::move(prefix)) {}

 private:
  // Calls `method` with the arguments; a failure is logged as an exception entry and gives R{}.
  template <typename R = void, typename... Args>
  R Call(const char* method, Args&&... args) {
    try {
      return Class().CallStatic<R>(method, std::forward<Args>(args)...);
    } catch (const std::exception& error) {
      LogFailure(error);
      if constexpr (!std::is_void_v<R>) return R{};
    }
  }
  const engine::NativeClass& Class();
  void LogFailure(const std::exception& error) const;
  // The line in the plugin's log, while debug mode is on.
  void Debug(std::string_view line) const;
  // The line in the engine's console log, for the operations that have no native side here.
  void ConsoleDebug(std::string_view line) const;
  // A call without arguments and its debug line (queries add ": " and the answer where shown).
  void Command(const char* method, std::string_view line);
  bool BoolQuery(const char* method, std::string_view line);
  std::int32_t IntQuery(const char* method, std::string_view line);
  std::string TextQuery(const char* method, std::string_view line);
  // A policy-state query without a native side: false, after its console line.
  bool ConsoleOnly(std::string_view line) const;

  std::string prefix_;
  bool debugMode_ = false;
  std::shared_ptr<engine::NativeClass> eventClass_;
};

}  // namespace events
