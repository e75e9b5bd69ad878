#pragma once
// The native side as the shell's tests see it: counts the interstitial requests and the
// cross-promotion requests; everything else answers as a platform without native services.
#include <memory>

#include "events/ad.h"
#include "events/log_only_bridge.h"
#include "events/native_bridge.h"

namespace shell_tests {

class CountingBridge : public events::LogOnlyBridge {
 public:
  CountingBridge() : LogOnlyBridge({"Test. ", {}}) {}
  void ShowInterstitial() override { ++shows; }
  void EnableCross(const std::string&) override { ++crossEnabled; }
  int shows = 0;
  int crossEnabled = 0;
};

// Installs a CountingBridge for the life of the object; the advertising API's state is reset.
class CountingBridgeScope {
 public:
  CountingBridgeScope() {
    events::Ad::ResetState();
    auto owned = std::make_unique<CountingBridge>();
    bridge = owned.get();
    events::NativeBridge::SetImplementation(std::move(owned));
  }
  ~CountingBridgeScope() {
    events::NativeBridge::SetImplementation(nullptr);
    events::Ad::ResetState();
  }
  CountingBridge* bridge = nullptr;
};

}  // namespace shell_tests
