#pragma once
// The user's consent to the base and the register policy. The native side keeps the state and
// shows the consent screens; its answers arrive as VeltoEvents' policy messages and raise these
// events. Main thread only.
#include <string>

#include "engine/core/event.h"

namespace events {

class Policy {
 public:
  static engine::Event<> Ready;
  static engine::Event<> Shown;
  static engine::Event<const std::string&> Error;     // the policy type
  static engine::Event<const std::string&> Accepted;  // the policy type
  static engine::Event<const std::string&> Revoked;   // the policy type
  static engine::Event<> Unknown;

  static bool IsReady();
  static void ShowPolicyContent();
  static void ShowRegisterPolicyContent();
  static std::string GetRegisterText();
  static std::string GetPrivacyUrl();
  static std::string GetEulaUrl();
  static std::string GetTosUrl();
  static void StartGDPR();
  static bool IsPolicyShown();
  static bool IsBasePolicyRequired();
  static bool IsRegisterPolicyRequired();
  static bool IsBasePolicyAccepted();
  static bool IsRegisterPolicyAccepted();
  static bool IsRegisterPolicyRevoked();
  static std::string GetPolicyError();

  static void OnReadyEvent() { Ready.Raise(); }
  static void OnShownEvent() { Shown.Raise(); }
  static void OnErrorEvent(const std::string& type) { Error.Raise(type); }
  static void OnAcceptedEvent(const std::string& type) { Accepted.Raise(type); }
  static void OnRevokedEvent(const std::string& type) { Revoked.Raise(type); }
  static void OnUnknownEvent() { Unknown.Raise(); }

  // The state re-check of the native message CheckStatusPolicy: Accepted when the base policy is
  // accepted, Revoked when the register policy is revoked, Accepted when it is accepted (each
  // test on its own, so Accepted may come twice).
  static void CheckStatus(const std::string& type);

  static void ResetEvents();
};

}  // namespace events
