/*
 * Passes share requests to NativeBridge and owns the three outcome events; Share returns nothing,
 * so callers learn the result from those events, raised by VeltoEvents::onShareHandler.
 */
#include "events/sharing.h"

#include "events/native_bridge.h"

namespace events {

engine::Event<> Sharing::Completed;
engine::Event<> Sharing::Canceled;
engine::Event<const std::string&> Sharing::Error;

std::vector<std::string> Sharing::GetSocialNetworks() { return NativeBridge::GetSocialNetworks(); }

void Sharing::Share(const std::string& networkName, const ShareParameters& parameters) {
  NativeBridge::Share(networkName, parameters);
}

void Sharing::ResetEvents() {
  Completed.Clear();
  Canceled.Clear();
  Error.Clear();
}

}  // namespace events
