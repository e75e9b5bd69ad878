#pragma once
// The tvOS member: as iOS, but custom events with data are "_ANcustom" lines and the other custom,
// timed and custom-data operations write nothing.
#include "analytics/custom_event_only_bridge.h"
#include "analytics/ios_bridge.h"

namespace Omnistat {

class tvOSBridge : public CustomEventOnlyBridge<iOSBridge> {
 public:
  tvOSBridge() : CustomEventOnlyBridge<iOSBridge>("Call tvOS. ") {}
};

}  // namespace Omnistat
