#pragma once
// One stored analytics event: when (milliseconds since the Unix epoch, UTC), in which run of the
// app (a random session id), which native method, and its arguments as a JSON array.
#include <cstdint>
#include <string>

namespace native {

struct AnalyticsRow {
  std::int64_t id = 0;  // given by the store; 0 before
  std::int64_t timeMs = 0;
  std::string session;
  std::string method;
  std::string arguments;
};

// {"id":1,"time":1766642400123,"session":"...","method":"...","arguments":[...]}
std::string RowJson(const AnalyticsRow& row);
// "2026-12-25T06:00:00.123Z"
std::string UtcTimeText(std::int64_t timeMs);

}  // namespace native
