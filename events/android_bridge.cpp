#include "events/android_bridge.h"

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "events/events_log.h"

namespace events {
namespace {

std::string OrientationName(engine::ScreenOrientation orientation) {
  return orientation == engine::ScreenOrientation::Portrait ? "Portrait" : "Landscape";
}

}  // namespace

const engine::NativeClass& AndroidBridge::Class() {
  if (!eventClass_) eventClass_ = engine::NativeClass::Find(kClassName);
  if (!eventClass_) throw engine::NativeCallError(std::string("native class ") + kClassName + " not found");
  return *eventClass_;
}

void AndroidBridge::LogFailure(const std::exception& error) const { EventsLog().LogException(error); }

void AndroidBridge::Debug(std::string_view line) const {
  if (debugMode_) EventsLog().Log(prefix_ + std::string(line));
}

void AndroidBridge::ConsoleDebug(std::string_view line) const {
  if (debugMode_) engine::Log::Info(prefix_ + std::string(line));
}

void AndroidBridge::NewSceneEvent() {
  Call("newScene");
  Debug("NewScene. From: com.qtx.events.Event.newScene");
}

void AndroidBridge::ResumeSceneEvent() {
  Call("resumeScene");
  Debug("ResumeSceneEvent");
}

void AndroidBridge::PauseSceneEvent() {
  Call("pauseScene");
  Debug("PauseSceneEvent");
}

void AndroidBridge::ApplicationInactiveEvent() {
  Call("applicationInactive");
  Debug("ApplicationInactiveEvent");
}

void AndroidBridge::OrientationChangeEvent() {
  Debug("OrientationChangeEvent. orientation: " + OrientationName(engine::Device::Orientation()));
}

void AndroidBridge::AddAdListener(const std::string& objectName, const std::string& bannerType) {
  EventsLog().Log("TRYING TO ADD LISTENER");
  try {
    Class().CallStatic("addAdListener", objectName, bannerType);
  } catch (const std::exception& error) {
    EventsLog().Log("EXCEPTION AT ADD LISTENER");
    LogFailure(error);
  }
  Debug("AddAdListener. gameObjectName: " + objectName + "; bannerType: " + bannerType);
}

void AndroidBridge::RemoveAdListener(const std::string& objectName, const std::string& bannerType) {
  Call("removeAdListener", objectName, bannerType);
  Debug("RemoveAdListener. gameObjectName: " + objectName + "; bannerType: " + bannerType);
}

bool AndroidBridge::IsAdDisabled() {
  const bool result = Call<bool>("isAdDisabled");
  Debug("IsAdDisabled: " + BoolText(result));
  return result;
}

void AndroidBridge::EnableCross(const std::string& objectName) {
  Call("enableCross", objectName, "onCrossClicked");
  Debug("EnableCross. gameObjectName: " + objectName);
}

void AndroidBridge::DisableAd(const std::string& objectName) {
  Call("disableAd", objectName, "AdDisabledMessageHandler");
  Debug("DisableAd. gameObjectName: " + objectName);
}

void AndroidBridge::EnableAd(const std::string& objectName) {
  Call("enableAd", objectName, "AdEnabledMessageHandler");
  Debug("EnableAd. gameObjectName: " + objectName);
}

void AndroidBridge::SetBannerVisible(bool value) {
  Call("setBannerVisible", value);
  Debug("SetBannerVisible to " + BoolText(value));
}

bool AndroidBridge::SetInterstitialListener(const std::string& objectName) {
  const bool result = Call<bool>("setInterstitialListener", objectName);
  Debug("SetInterstitialListener. gameObjectName: " + objectName);
  return result;
}

void AndroidBridge::RemoveInterstitialListener() {
  Call("removeInterstitialListener");
  Debug("RemoveInterstitialListener");
}

bool AndroidBridge::IsInterstitialReady() {
  const bool result = Call<bool>("isInterstitialReady");
  Debug("IsInterstitialReady: " + BoolText(result));
  return result;
}

bool AndroidBridge::IsPolicyReady() {
  const bool result = Call<bool>("isPolicyReady");
  Debug("IsPolicyReady: " + BoolText(result));
  return result;
}

bool AndroidBridge::setInterstitialDelay(std::int32_t seconds) {
  const bool result = Call<bool>("setInterstitialDelay", seconds);
  Debug("setInterstitialDelay: " + BoolText(result));
  return result;
}

std::int32_t AndroidBridge::getCurrentInterstitialDelay() {
  const std::int32_t result = Call<std::int32_t>("getCurrentInterstitialDelay");
  Debug("getCurrentInterstitialDelay: " + std::to_string(result));
  return result;
}

void AndroidBridge::ShowInterstitial() {
  Call("showInterstitial");
  Debug("ShowInterstitial");
}

void AndroidBridge::ShowPolicyContent() {
  Call("showPolicyContent");
  Debug("ShowPolicyContent");
}

void AndroidBridge::ShowRegisterPolicyContent() {
  Call("showRegisterPolicyContent");
  Debug("ShowRegisterPolicyContent");
}

std::int32_t AndroidBridge::TimeAfterInterstitial() {
  const std::int32_t result = Call<std::int32_t>("timeAfterInterstitial");
  Debug("TimeAfterInterstitial: " + std::to_string(result));
  return result;
}

void AndroidBridge::ShowRewardedVideo() {
  Call("showRewardedVideo");
  Debug("ShowRewardedVideo");
}

bool AndroidBridge::IsRewardedVideoReady() {
  const bool result = Call<bool>("isRewardedVideoReady");
  Debug("IsRewardedVideoReady: " + BoolText(result));
  return result;
}

bool AndroidBridge::IsCommercialReady() {
  const bool result = Call<bool>("isCommercialInterstitialReady");
  Debug("IS_COMMERCIAL_READY: " + BoolText(result));
  return result;
}

std::int32_t AndroidBridge::GetBannerWidth() {
  const std::int32_t result = Call<std::int32_t>("getBannerWidth");
  Debug("GetBannerWidth");
  return result;
}

std::int32_t AndroidBridge::GetBannerHeight() {
  const std::int32_t result = Call<std::int32_t>("getBannerHeight");
  Debug("GetBannerHeight");
  return result;
}

std::string AndroidBridge::GetPrivacyUrl() {
  std::string result = Call<std::string>("getPrivacyUrl");
  Debug("GetPrivacyUrl");
  return result;
}

std::string AndroidBridge::GetEulaUrl() {
  std::string result = Call<std::string>("getEulaUrl");
  Debug("GetEulaUrl");
  return result;
}

std::string AndroidBridge::GetTosUrl() {
  std::string result = Call<std::string>("getTosUrl");
  Debug("GetTosUrl");
  return result;
}

std::string AndroidBridge::GetRegisterText() {
  std::string result = Call<std::string>("getRegisterText");
  Debug("GetRegisterText");
  return result;
}

std::string AndroidBridge::GetSocialNetworks() {
  std::string result = Call<std::string>("getSocialNetworks");
  Debug("GetSocialNetworks");
  return result;
}

void AndroidBridge::Share(const std::string& networkName, const ShareParameters& parameters) {
  if (eventClass_) {
    try {
      eventClass_->CallStatic("share", networkName, engine::NativeTextMap(parameters.begin(), parameters.end()));
    } catch (const std::exception& error) {
      LogFailure(error);
    }
  }
  Debug("Share");
}

void AndroidBridge::CheckInternetAccess(const std::string& url) {
  Call("checkInternetAccess", url);
  Debug("CheckInternetAccess");
}

void AndroidBridge::StartInternetChecking(const std::string& url, std::int32_t timeInterval) {
  Call("startInternetChecking", url, timeInterval);
  Debug("StartInternetChecking");
}

void AndroidBridge::StopInternetChecking() {
  Call("stopInternetChecking");
  Debug("StopInternetChecking");
}

// The consent state lives behind the consent screens on this platform; these have no native side.
void AndroidBridge::StartGDPR() { ConsoleDebug("StartGDPR"); }

bool AndroidBridge::IsPolicyShown() {
  ConsoleDebug("IsPolicyShown");
  return false;
}

bool AndroidBridge::IsBasePolicyRequired() {
  ConsoleDebug("IsBasePolicyRequired");
  return false;
}

bool AndroidBridge::IsRegisterPolicyRequired() {
  ConsoleDebug("IsRegisterPolicyRequired");
  return false;
}

bool AndroidBridge::IsBasePolicyAccepted() {
  ConsoleDebug("IsBasePolicyAccepted");
  return false;
}

bool AndroidBridge::IsRegisterPolicyAccepted() {
  ConsoleDebug("IsRegisterPolicyAccepted");
  return false;
}

bool AndroidBridge::IsRegisterPolicyRevoked() {
  ConsoleDebug("IsRegisterPolicyRevoked");
  return false;
}

std::string AndroidBridge::GetPolicyError() {
  ConsoleDebug("GetPolicyError");
  return {};
}

}  // namespace events
