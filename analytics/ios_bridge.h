#pragma once
// The iOS member: debug lines only ("Call iOS. ..."), with the detailed revenue lines.
#include "analytics/debug_line_bridge.h"

namespace Omnistat {

class iOSBridge : public DebugLineBridge {
 public:
  iOSBridge() : iOSBridge("Call iOS. ") {}

  void ANlogRevenue(const std::string& productID, float price, std::int32_t quantity) override {
    Debug(RevenueText(productID, price, quantity));
  }
  void ANlogRevenueWithData(const std::string& productID, float price, std::int32_t quantity, const std::string& type,
                            const std::string& /*receipt*/, const std::string& data) override {
    Debug(RevenueText(productID, price, quantity) + " type:" + type + " data;" + data);
  }

 protected:
  explicit iOSBridge(std::string prefix) : DebugLineBridge(std::move(prefix)) {}
};

}  // namespace Omnistat
