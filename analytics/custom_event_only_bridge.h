#pragma once
// What the tvOS and macOS members share: a custom event with data is written as an "_ANcustom"
// line, and the other custom, timed and custom-data operations write nothing.
#include "analytics/debug_line_bridge.h"

namespace Omnistat {

template <typename Base>
class CustomEventOnlyBridge : public Base {
 public:
  using Base::Base;

  void LogEvent(const std::string& /*logEventName*/) override {}
  void LogEvent(const std::string& logEventName, const EventData& data) override {
    this->Debug("_ANcustom. name: " + logEventName + " data: " + data.ToJson());
  }
  void LogTimedEvent(const std::string& /*timedEventName*/) override {}
  void LogTimedEvent(const std::string& /*timedEventName*/, const EventData& /*data*/) override {}
  void EndTimedEvent(const std::string& /*timedEventName*/) override {}
  void SetCustomData(const EventData& /*data*/) override {}
};

}  // namespace Omnistat
