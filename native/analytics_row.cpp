#include "native/analytics_row.h"

#include <cstdio>
#include <ctime>

#include "engine/json/json_value.h"

namespace native {

std::string RowJson(const AnalyticsRow& row) {
  // The arguments are JSON already (written by the event generator) and go in as they are.
  return "{\"id\":" + std::to_string(row.id) + ",\"time\":" + std::to_string(row.timeMs) +
         ",\"session\":" + engine::JsonValue(row.session).Serialize() +
         ",\"method\":" + engine::JsonValue(row.method).Serialize() + ",\"arguments\":" + row.arguments + "}";
}

std::string UtcTimeText(std::int64_t timeMs) {
  const std::time_t seconds = static_cast<std::time_t>(timeMs / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buffer[40];
  const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
  char millis[8];
  std::snprintf(millis, sizeof millis, ".%03dZ", static_cast<int>(timeMs % 1000));
  return std::string(buffer, n) + millis;
}

}  // namespace native
