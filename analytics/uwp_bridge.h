#pragma once
// The UWP member: debug lines only ("Call UWP. ..."); both revenue operations write one short line.
#include "analytics/debug_line_bridge.h"

namespace Omnistat {

class UWPBridge : public DebugLineBridge {
 public:
  UWPBridge() : DebugLineBridge("Call UWP. ") {}

  void ANlogRevenue(const std::string&, float, std::int32_t) override { Debug("ANlogRevenue."); }
  void ANlogRevenueWithData(const std::string&, float, std::int32_t, const std::string&, const std::string&,
                            const std::string&) override {
    Debug("ANlogRevenue.");
  }
};

}  // namespace Omnistat
