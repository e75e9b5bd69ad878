/*
 * Hands consent questions and screen requests straight to NativeBridge and keeps no copy of the
 * state, so each getter asks the native side anew. The answers come back through the static
 * events, which VeltoEvents raises from decoded native messages.
 */
#include "events/policy.h"

#include "events/native_bridge.h"

namespace events {

engine::Event<> Policy::Ready;
engine::Event<> Policy::Shown;
engine::Event<const std::string&> Policy::Error;
engine::Event<const std::string&> Policy::Accepted;
engine::Event<const std::string&> Policy::Revoked;
engine::Event<> Policy::Unknown;

bool Policy::IsReady() { return NativeBridge::IsPolicyReady(); }
void Policy::ShowPolicyContent() { NativeBridge::ShowPolicyContent(); }
void Policy::ShowRegisterPolicyContent() { NativeBridge::ShowRegisterPolicyContent(); }
std::string Policy::GetRegisterText() { return NativeBridge::GetRegisterText(); }
std::string Policy::GetPrivacyUrl() { return NativeBridge::GetPrivacyUrl(); }
std::string Policy::GetEulaUrl() { return NativeBridge::GetEulaUrl(); }
std::string Policy::GetTosUrl() { return NativeBridge::GetTosUrl(); }
void Policy::StartGDPR() { NativeBridge::StartGDPR(); }
bool Policy::IsPolicyShown() { return NativeBridge::IsPolicyShown(); }
bool Policy::IsBasePolicyRequired() { return NativeBridge::IsBasePolicyRequired(); }
bool Policy::IsRegisterPolicyRequired() { return NativeBridge::IsRegisterPolicyRequired(); }
bool Policy::IsBasePolicyAccepted() { return NativeBridge::IsBasePolicyAccepted(); }
bool Policy::IsRegisterPolicyAccepted() { return NativeBridge::IsRegisterPolicyAccepted(); }
bool Policy::IsRegisterPolicyRevoked() { return NativeBridge::IsRegisterPolicyRevoked(); }
std::string Policy::GetPolicyError() { return NativeBridge::GetPolicyError(); }

// All three tests pass on the message's type unchanged, so the type does not tell a subscriber
// which test raised the event. With both policies accepted and nothing revoked, Accepted comes
// twice.
void Policy::CheckStatus(const std::string& type) {
  if (IsBasePolicyAccepted()) OnAcceptedEvent(type);
  if (IsRegisterPolicyRevoked()) OnRevokedEvent(type);
  if (IsRegisterPolicyAccepted()) OnAcceptedEvent(type);
}

// Drops subscribers only; the consent state stays with the native side. VeltoEvents::ResetStatics
// relies on this list holding each event.
void Policy::ResetEvents() {
  Ready.Clear();
  Shown.Clear();
  Error.Clear();
  Accepted.Clear();
  Revoked.Clear();
  Unknown.Clear();
}

}  // namespace events
