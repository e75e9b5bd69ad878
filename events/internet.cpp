/*
 * Passes probe requests on to NativeBridge and holds the two static events that report the
 * outcomes.
 */
#include "events/internet.h"

#include <algorithm>

#include "events/native_bridge.h"

namespace events {

engine::Event<> Internet::Succeeded;
engine::Event<> Internet::NotEstablished;

void Internet::CheckInternetAccess(const std::string& url) { NativeBridge::CheckInternetAccess(url); }

void Internet::StartInternetChecking(const std::string& url, std::int32_t timeInterval) {
  // An interval of 0 or -5 is sent as 1, while 30 passes unchanged.
  NativeBridge::StartInternetChecking(url, std::max<std::int32_t>(timeInterval, 1));
}

void Internet::StopInternetChecking() { NativeBridge::StopInternetChecking(); }

void Internet::ResetEvents() {
  Succeeded.Clear();
  NotEstablished.Clear();
}

}  // namespace events
