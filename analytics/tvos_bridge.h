#pragma once
// The tvOS member: as iOS, but custom events with data are "_ANcustom" lines and the other custom,
// timed and custom-data operations write nothing.
#include "analytics/ios_bridge.h"

namespace Omnistat {

class tvOSBridge : public iOSBridge {
 public:
  tvOSBridge() : iOSBridge("Call tvOS. ") {}

  void LogEvent(const std::string& /*logEventName*/) override {}
  void LogEvent(const std::string& logEventName, const EventData& data) override {
    Debug("_ANcustom. name: " + logEventName + " data: " + data.ToJson());
  }
  void LogTimedEvent(const std::string& /*timedEventName*/) override {}
  void LogTimedEvent(const std::string& /*timedEventName*/, const EventData& /*data*/) override {}
  void EndTimedEvent(const std::string& /*timedEventName*/) override {}
  void SetCustomData(const EventData& /*data*/) override {}
};

}  // namespace Omnistat
