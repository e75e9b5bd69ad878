/*
 * Calls static methods of one native class by name and writes a debug line for each request.
 * Command, BoolQuery, IntQuery and TextQuery cover calls without arguments; methods with arguments
 * make the call themselves and log after it. Object and handler names travel as text, so the
 * native side can send its answer later as a message. The native names are plain strings that the
 * compiler cannot check, so a rename must be made on both sides. The consent queries at the end
 * reach no native method and give fixed answers.
 */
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

// Looks the class up on first use and keeps it. A failed lookup keeps nothing, so the next call
// tries again, and the exception means a returned reference always has a class behind it.
const engine::NativeClass& AndroidBridge::Class() {
  if (!eventClass_) eventClass_ = engine::NativeClass::Find(kClassName);
  if (!eventClass_) throw engine::NativeCallError(std::string("native class ") + kClassName + " not found");
  return *eventClass_;
}

void AndroidBridge::LogFailure(const std::exception& error) const { EventsLog().LogException(error); }

// The mode is tested here, so callers build their line even when it is then dropped.
void AndroidBridge::Debug(std::string_view line) const {
  if (debugMode_) EventsLog().Log(prefix_ + std::string(line));
}

void AndroidBridge::ConsoleDebug(std::string_view line) const {
  if (debugMode_) engine::Log::Info(prefix_ + std::string(line));
}

void AndroidBridge::Command(const char* method, std::string_view line) {
  Call(method);
  Debug(line);
}

bool AndroidBridge::BoolQuery(const char* method, std::string_view line) {
  const bool result = Call<bool>(method);
  Debug(std::string(line) + ": " + BoolText(result));
  return result;
}

// `line` chooses the format: "TimeAfterInterstitial: " with an answer of 45 logs
// "TimeAfterInterstitial: 45", while "GetBannerWidth" logs just the name.
std::int32_t AndroidBridge::IntQuery(const char* method, std::string_view line) {
  const std::int32_t result = Call<std::int32_t>(method);
  // A line ending in ": " shows the answer.
  Debug(line.ends_with(": ") ? std::string(line) + std::to_string(result) : std::string(line));
  return result;
}

// Only the label is logged; the text itself goes to the caller alone.
std::string AndroidBridge::TextQuery(const char* method, std::string_view line) {
  std::string result = Call<std::string>(method);
  Debug(line);
  return result;
}

// The fixed false lets a query with no native side log and answer in one expression.
bool AndroidBridge::ConsoleOnly(std::string_view line) const {
  ConsoleDebug(line);
  return false;
}

void AndroidBridge::NewSceneEvent() { Command("newScene", "NewScene. From: com.qtx.events.Event.newScene"); }

void AndroidBridge::ResumeSceneEvent() { Command("resumeScene", "ResumeSceneEvent"); }

void AndroidBridge::PauseSceneEvent() { Command("pauseScene", "PauseSceneEvent"); }

void AndroidBridge::ApplicationInactiveEvent() { Command("applicationInactive", "ApplicationInactiveEvent"); }

// Reads the orientation for the log line only; no native method is called.
void AndroidBridge::OrientationChangeEvent() {
  Debug("OrientationChangeEvent. orientation: " + OrientationName(engine::Device::Orientation()));
}

void AndroidBridge::AddAdListener(const std::string& objectName, const std::string& bannerType) {
  EventsLog().Log("TRYING TO ADD LISTENER");
  // Class() is inside the try, so a missing class is caught here as well as a failing call. Either
  // way the method carries on to its debug line, which therefore shows the attempt, not success.
  // The two capital lines do not depend on debugMode_.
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

bool AndroidBridge::IsAdDisabled() { return BoolQuery("isAdDisabled", "IsAdDisabled"); }

// "onCrossClicked" names the message for a click on its way back to `objectName`, so it must match
// the receiver's handler exactly.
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
  Command("removeInterstitialListener", "RemoveInterstitialListener");
}

bool AndroidBridge::IsInterstitialReady() { return BoolQuery("isInterstitialReady", "IsInterstitialReady"); }

bool AndroidBridge::IsPolicyReady() { return BoolQuery("isPolicyReady", "IsPolicyReady"); }

// The logged value is the native side's yes or no, not the number of seconds.
bool AndroidBridge::setInterstitialDelay(std::int32_t seconds) {
  const bool result = Call<bool>("setInterstitialDelay", seconds);
  Debug("setInterstitialDelay: " + BoolText(result));
  return result;
}

std::int32_t AndroidBridge::getCurrentInterstitialDelay() {
  return IntQuery("getCurrentInterstitialDelay", "getCurrentInterstitialDelay: ");
}

void AndroidBridge::ShowInterstitial() { Command("showInterstitial", "ShowInterstitial"); }

void AndroidBridge::ShowPolicyContent() { Command("showPolicyContent", "ShowPolicyContent"); }

void AndroidBridge::ShowRegisterPolicyContent() { Command("showRegisterPolicyContent", "ShowRegisterPolicyContent"); }

std::int32_t AndroidBridge::TimeAfterInterstitial() {
  return IntQuery("timeAfterInterstitial", "TimeAfterInterstitial: ");
}

void AndroidBridge::ShowRewardedVideo() { Command("showRewardedVideo", "ShowRewardedVideo"); }

bool AndroidBridge::IsRewardedVideoReady() { return BoolQuery("isRewardedVideoReady", "IsRewardedVideoReady"); }

bool AndroidBridge::IsCommercialReady() { return BoolQuery("isCommercialInterstitialReady", "IS_COMMERCIAL_READY"); }

// This label and the height's lack the closing ": ", so IntQuery leaves the number out of the log.
std::int32_t AndroidBridge::GetBannerWidth() { return IntQuery("getBannerWidth", "GetBannerWidth"); }

std::int32_t AndroidBridge::GetBannerHeight() { return IntQuery("getBannerHeight", "GetBannerHeight"); }

std::string AndroidBridge::GetPrivacyUrl() { return TextQuery("getPrivacyUrl", "GetPrivacyUrl"); }

std::string AndroidBridge::GetEulaUrl() { return TextQuery("getEulaUrl", "GetEulaUrl"); }

std::string AndroidBridge::GetTosUrl() { return TextQuery("getTosUrl", "GetTosUrl"); }

std::string AndroidBridge::GetRegisterText() { return TextQuery("getRegisterText", "GetRegisterText"); }

std::string AndroidBridge::GetSocialNetworks() { return TextQuery("getSocialNetworks", "GetSocialNetworks"); }

void AndroidBridge::Share(const std::string& networkName, const ShareParameters& parameters) {
  // Uses eventClass_ as it stands, without Class()'s lookup; while it is empty nothing is sent and
  // only the debug line is written. The parameters are copied into a NativeTextMap, the map type
  // that CallStatic is given.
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

// The interval is passed on as given, unconverted, zero and negative values included.
void AndroidBridge::StartInternetChecking(const std::string& url, std::int32_t timeInterval) {
  Call("startInternetChecking", url, timeInterval);
  Debug("StartInternetChecking");
}

void AndroidBridge::StopInternetChecking() { Command("stopInternetChecking", "StopInternetChecking"); }

// The consent state lives behind the consent screens on this platform; these have no native side.
void AndroidBridge::StartGDPR() { ConsoleDebug("StartGDPR"); }

bool AndroidBridge::IsPolicyShown() { return ConsoleOnly("IsPolicyShown"); }

bool AndroidBridge::IsBasePolicyRequired() { return ConsoleOnly("IsBasePolicyRequired"); }

bool AndroidBridge::IsRegisterPolicyRequired() { return ConsoleOnly("IsRegisterPolicyRequired"); }

// False here means only that this class has no answer, so it must not be read as a refusal.
bool AndroidBridge::IsBasePolicyAccepted() { return ConsoleOnly("IsBasePolicyAccepted"); }

bool AndroidBridge::IsRegisterPolicyAccepted() { return ConsoleOnly("IsRegisterPolicyAccepted"); }

bool AndroidBridge::IsRegisterPolicyRevoked() { return ConsoleOnly("IsRegisterPolicyRevoked"); }

// Empty whatever happened, so it says nothing about whether a policy step failed.
std::string AndroidBridge::GetPolicyError() {
  ConsoleDebug("GetPolicyError");
  return {};
}

}  // namespace events
