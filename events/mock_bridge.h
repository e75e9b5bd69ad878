#pragma once
// A stand-in for the native side: the disable-ads flag answered at once through the plugin's
// handlers, a banner sized from the screen, and three social networks. Main thread only.
#include "events/log_only_bridge.h"

namespace events {

class MockBridge : public LogOnlyBridge {
 public:
  MockBridge() : LogOnlyBridge({"Call Mock. ", {}}) {}

  bool IsAdDisabled() override { return Query("IsAdDisabled", adDisabled_); }
  void DisableAd(const std::string& objectName) override;
  void EnableAd(const std::string& objectName) override;
  std::int32_t GetBannerWidth() override;
  std::int32_t GetBannerHeight() override;
  std::string GetSocialNetworks() override { return Text("GetSocialNetworks", R"(["facebook", "vk", "twitter"])"); }

 private:
  bool adDisabled_ = false;
};

}  // namespace events
