#pragma once
// The macOS member: debug lines straight to the engine's console log ("Call macOS. ..."), custom
// events with data as "_ANcustom" lines, the other custom, timed and custom-data operations silent.
#include "analytics/custom_event_only_bridge.h"
#include "engine/core/log.h"

namespace Omnistat {

class MacBridge : public CustomEventOnlyBridge<DebugLineBridge> {
 public:
  MacBridge() : CustomEventOnlyBridge<DebugLineBridge>("Call macOS. ") {}

  void ANlogRevenue(const std::string&, float, std::int32_t) override { Debug("ANlogRevenue. "); }
  void ANlogRevenueWithData(const std::string&, float, std::int32_t, const std::string&, const std::string&,
                            const std::string&) override {
    Debug("ANlogRevenueWithData. ");
  }

 protected:
  void Debug(std::string_view text) const override {
    if (DebugMode()) engine::Log::Info(prefix() + std::string(text));
  }
};

}  // namespace Omnistat
