/*
 * Supplies LogOnlyBridge with the iOS prefix and the lines that break its usual pattern.
 */
#pragma once
// The iOS member: no native call in this build (see LogOnlyBridge).
#include "events/log_only_bridge.h"

namespace events {

class iOSBridge : public LogOnlyBridge {
 public:
  // Listed texts are logged without the prefix being added, so they spell it out where it should
  // appear; the three internet lines do not. Unlisted operations follow the default, as in "Call
  // iOS. IsInterstitialReady: False". The omitted last field keeps policy and text answers out of
  // the lines.
  iOSBridge()
      : LogOnlyBridge(
            {"Call iOS. ",
             {{"CheckInternetAccess", "Call CheckInternetAccess"},
              {"StartInternetChecking", "Call StartInternetChecking"},
              {"StopInternetChecking", "Call StopInternetChecking"},
              {"NewSceneEvent", "Call iOS. NewSceneEvent. Type: "},
              {"IsAdDisabled", "Call iOS. IsAdDisabled. result: {result}"},
              {"SetInterstitialListener", "Call iOS. SetInterstitialListener. gameObjectName: {arg}; result: {result}"},
              {"setInterstitialDelay", "Call iOS. Bridge setInterstitialDelay. result: {result}"},
              {"IsRewardedVideoReady", "Call iOS. Bridge IsRewardedVideoReady. result: {result}"},
              {"GetBannerWidth", "Call iOS. GetBannerWidth. result: {result}"},
              {"GetBannerHeight", "Call iOS. GetBannerHeight. result: {result}"}}}) {}
};

}  // namespace events
