/*
 * Gives the local date and its number within the year, from the system clock unless a test has put
 * a date into the slot held by FixedToday.
 */
#include "events/today.h"

#include <ctime>

namespace events {
namespace {

std::optional<std::chrono::year_month_day>& FixedToday() {
  static std::optional<std::chrono::year_month_day> date;
  return date;
}

}  // namespace

std::chrono::year_month_day Today() {
  if (FixedToday()) return *FixedToday();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                     std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                     std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

// Counts the days since 1 January and adds one: 1 February gives 31 + 1 = 32, 31 December 365 or
// 366.
int DayOfYear(std::chrono::year_month_day date) {
  const std::chrono::sys_days first{date.year() / std::chrono::January / 1};
  return static_cast<int>((std::chrono::sys_days{date} - first).count()) + 1;
}

void SetTodayForTesting(std::optional<std::chrono::year_month_day> date) { FixedToday() = date; }

}  // namespace events
