#pragma once
// The Windows (UWP) member: no native call in this build (see LogOnlyBridge).
#include "events/log_only_bridge.h"

namespace events {

class UWPBridge : public LogOnlyBridge {
 public:
  UWPBridge() : LogOnlyBridge({"Call UWP. ", {{"GetPrivacyUrl", "Call UWP. GetPrivacyURL"}}}) {}
};

}  // namespace events
