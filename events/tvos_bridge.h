#pragma once
// The tvOS member: no native call in this build (see LogOnlyBridge).
#include "events/log_only_bridge.h"

namespace events {

class tvOSBridge : public LogOnlyBridge {
 public:
  tvOSBridge()
      : LogOnlyBridge({"Call tvOS. ",
                       {{"setInterstitialDelay", "Call tvOS. Bridge setInterstitialDelay: {result}"},
                        {"IsRewardedVideoReady", "Call tvOS. Bridge IsRewardedVideoReady: {result}"}}}) {}
};

}  // namespace events
