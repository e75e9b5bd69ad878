/*
 * Implements the whole bridge interface by logging and returning fixed answers. Each operation
 * passes its own name as text to Report, directly or through Query, Text or Policy, and that name
 * is the key into the member's irregular lines. A platform member can supply just a BridgeLines
 * value; one that needs other answers overrides single operations and still logs through the
 * protected helpers.
 */
#pragma once
// The members for platforms whose native services this build does not reach: no native call,
// answers false, 0 or empty text, and one debug line per operation while debug mode is on. A line
// is the member's prefix and the operation's name, queries adding ": " and the result, unless
// the member lists an irregular line for that operation. Main thread only.
#include <map>
#include <string>

#include "events/i_native_bridge.h"

namespace events {

// An aggregate that members fill by position, leaving trailing fields out if they like; reordering
// the fields would break their initialisers.
struct BridgeLines {
  // Must end with its own space, since the operation name is appended directly.
  std::string prefix;  // "Call iOS. "
  // Operation name to its whole line; "{arg}" stands for the first argument, "{result}" for the answer.
  std::map<std::string, std::string> irregular;
  // The policy queries and the text getters add ": " and their answer too.
  bool textAndPolicyResults = false;
};

class LogOnlyBridge : public INativeBridge {
 public:
  // Debug mode starts off, so nothing is logged until SetDebugMode(true).
  explicit LogOnlyBridge(BridgeLines lines) : lines_(std::move(lines)) {}

  bool GetDebugMode() const override { return debugMode_; }
  void SetDebugMode(bool value) override { debugMode_ = value; }

  // The name must match the key used in a member's irregular lines; a misspelt one falls back to
  // the default line without any error.
  void NewSceneEvent() override { Report("NewSceneEvent", Kind::Command); }
  void PauseSceneEvent() override { Report("PauseSceneEvent", Kind::Command); }
  void ResumeSceneEvent() override { Report("ResumeSceneEvent", Kind::Command); }
  void ApplicationInactiveEvent() override { Report("ApplicationInactiveEvent", Kind::Command); }
  void OrientationChangeEvent() override { Report("OrientationChangeEvent", Kind::Command); }

  // The object name shows only where an irregular line holds "{arg}"; the banner type is dropped.
  void AddAdListener(const std::string& objectName, const std::string&) override {
    Report("AddAdListener", Kind::Command, {}, objectName);
  }
  void RemoveAdListener(const std::string& objectName, const std::string&) override {
    Report("RemoveAdListener", Kind::Command, {}, objectName);
  }
  void EnableCross(const std::string& objectName) override { Report("EnableCross", Kind::Command, {}, objectName); }
  bool IsAdDisabled() override { return Query("IsAdDisabled", false); }
  void DisableAd(const std::string& objectName) override { Report("DisableAd", Kind::Command, {}, objectName); }
  void EnableAd(const std::string& objectName) override { Report("EnableAd", Kind::Command, {}, objectName); }
  void SetBannerVisible(bool) override { Report("SetBannerVisible", Kind::Command); }

  // Calls Report directly because Query cannot pass the object name along; the text "False" must
  // therefore agree with the value returned.
  bool SetInterstitialListener(const std::string& objectName) override {
    Report("SetInterstitialListener", Kind::Query, "False", objectName);
    return false;
  }
  void RemoveInterstitialListener() override { Report("RemoveInterstitialListener", Kind::Command); }
  bool IsInterstitialReady() override { return Query("IsInterstitialReady", false); }
  void ShowInterstitial() override { Report("ShowInterstitial", Kind::Command); }
  // The requested delay is dropped, so getCurrentInterstitialDelay still answers 0 afterwards.
  bool setInterstitialDelay(std::int32_t) override { return Query("setInterstitialDelay", false); }
  // The literal 0 selects the integer overload of Query and false the boolean one, which decides
  // whether the line shows 0 or False.
  std::int32_t getCurrentInterstitialDelay() override { return Query("getCurrentInterstitialDelay", 0); }
  std::int32_t TimeAfterInterstitial() override { return Query("TimeAfterInterstitial", 0); }
  void ShowRewardedVideo() override { Report("ShowRewardedVideo", Kind::Command); }
  bool IsRewardedVideoReady() override { return Query("IsRewardedVideoReady", false); }
  bool IsCommercialReady() override { return Query("IsCommercialReady", false); }
  std::int32_t GetBannerWidth() override { return Query("GetBannerWidth", 0); }
  std::int32_t GetBannerHeight() override { return Query("GetBannerHeight", 0); }

  void ShowPolicyContent() override { Report("ShowPolicyContent", Kind::Command); }
  void ShowRegisterPolicyContent() override { Report("ShowRegisterPolicyContent", Kind::Command); }
  std::string GetPrivacyUrl() override { return Text("GetPrivacyUrl"); }
  std::string GetEulaUrl() override { return Text("GetEulaUrl"); }
  std::string GetTosUrl() override { return Text("GetTosUrl"); }
  std::string GetRegisterText() override { return Text("GetRegisterText"); }
  // The policy queries all answer false, so "not accepted" comes together with "not required".
  bool IsPolicyReady() override { return Policy("IsPolicyReady"); }
  void StartGDPR() override { Report("StartGDPR", Kind::Command); }
  bool IsPolicyShown() override { return Policy("IsPolicyShown"); }
  bool IsBasePolicyRequired() override { return Policy("IsBasePolicyRequired"); }
  bool IsRegisterPolicyRequired() override { return Policy("IsRegisterPolicyRequired"); }
  bool IsBasePolicyAccepted() override { return Policy("IsBasePolicyAccepted"); }
  bool IsRegisterPolicyAccepted() override { return Policy("IsRegisterPolicyAccepted"); }
  bool IsRegisterPolicyRevoked() override { return Policy("IsRegisterPolicyRevoked"); }
  std::string GetPolicyError() override { return Text("GetPolicyError"); }

  void CheckInternetAccess(const std::string& url) override { Report("CheckInternetAccess", Kind::Command, {}, url); }
  // The interval is dropped and no probing starts, so no connectivity result follows from this
  // call.
  void StartInternetChecking(const std::string& url, std::int32_t) override {
    Report("StartInternetChecking", Kind::Command, {}, url);
  }
  void StopInternetChecking() override { Report("StopInternetChecking", Kind::Command); }

  std::string GetSocialNetworks() override { return Text("GetSocialNetworks"); }
  void Share(const std::string& networkName, const ShareParameters&) override {
    Report("Share", Kind::Command, {}, networkName);
  }

 protected:
  // Decides whether a default line shows the answer: Command leaves it out, Query shows it, and
  // the other two depend on textAndPolicyResults.
  enum class Kind { Command, Query, PolicyQuery, TextGetter };
  void Report(const std::string& operation, Kind kind, const std::string& result = {},
              const std::string& arg = {}) const;
  bool Query(const std::string& operation, bool result) const;
  std::int32_t Query(const std::string& operation, std::int32_t result) const;
  // A member with an answer of its own passes it in, as MockBridge does with its network list.
  std::string Text(const std::string& operation, std::string result = {}) const;
  // Takes no result because false is its one answer; a member with real policy state needs Report
  // instead.
  bool Policy(const std::string& operation) const;

 private:
  BridgeLines lines_;
  // Belongs to the member object, so a newly installed member starts with it off.
  bool debugMode_ = false;
};

}  // namespace events
