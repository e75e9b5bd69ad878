#pragma once
// The local calendar date, replaceable in tests. Main thread only.
#include <chrono>
#include <optional>

namespace events {

std::chrono::year_month_day Today();
// 1 to 366.
int DayOfYear(std::chrono::year_month_day date);
// Test seam: a fixed date (std::nullopt: the clock again).
void SetTodayForTesting(std::optional<std::chrono::year_month_day> date);

}  // namespace events
