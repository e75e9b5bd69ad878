#pragma once
// The macOS member: no native call in this build (see LogOnlyBridge).
#include "events/log_only_bridge.h"

namespace events {

class MacBridge : public LogOnlyBridge {
 public:
  MacBridge()
      : LogOnlyBridge({"Call macOS. ",
                       {{"IsRewardedVideoReady", "Call macOS. Bridge IsRewardedVideoReady: {result}"},
                        {"IsCommercialReady", "Call macOS. Bridge IsCommercialReady: {result}"}},
                       true}) {}
};

}  // namespace events
