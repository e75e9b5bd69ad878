/*
 * Turns date numbers into the stored birthday and age texts and logs the four fields as JSON.
 * Derived classes parse their input with WholeNumber and pass the numbers to one of the two date
 * setters. Both setters replace birthday and age together, so an age cannot outlive the date it
 * came from.
 */
#include "events/velto_social_api.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/json/json_value.h"
#include "events/events_log.h"
#include "events/native_bridge.h"
#include "events/today.h"

namespace events {
namespace {

std::optional<std::chrono::year_month_day> ValidDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  // The ranges are checked before the casts, as chrono keeps only small values reliably. ok() then
  // catches days the month lacks: 2023-02-29 passes the ranges but fails here.
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok()) return std::nullopt;
  return date;
}

std::string Format(int year, int month, int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d:%02d:%02d", year, month, day);
  return text;
}

}  // namespace

void VeltoSocialAPI::SetNativeSDK() {
  engine::JsonValue json = engine::JsonValue::MakeObject();
  json.Set("gender", gender).Set("birthday", birthday).Set("marital_status", maritalStatus).Set("age", age);
  EventsLog().Log("json social: " + json.Serialize());
  NativeBridge::SetDebugMode(true);
}

bool VeltoSocialAPI::WholeNumber(std::string_view text, int& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // from_chars accepts no plus sign, so one is removed first: " +7 " gives 7.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "12a" stores 12 and still returns false, so use the value only after true.
  return error == std::errc() && end == text.data() + text.size();
}

void VeltoSocialAPI::SetFullDate(int year, int month, int day) {
  const auto date = ValidDate(year, month, day);
  if (!date) {
    birthday.clear();
    age.clear();
    return;
  }
  birthday = Format(year, month, day);
  // Whole years of 365.25 days: 3653 days give 10.001, so "10".
  const auto days = (std::chrono::sys_days{Today()} - std::chrono::sys_days{*date}).count();
  age = std::to_string(static_cast<long long>(std::floor(static_cast<double>(days) / 365.25)));
}

void VeltoSocialAPI::SetMonthDay(int month, int day) {
  if (!ValidDate(1, month, day)) {
    birthday.clear();
    age.clear();
    return;
  }
  birthday = Format(0, month, day);
  age.clear();
}

}  // namespace events
