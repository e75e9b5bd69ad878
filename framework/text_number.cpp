/*
 * Converts text with std::from_chars, which ignores the locale, and yields an empty optional
 * unless the complete text was consumed.
 */
#include "framework/text_number.h"

#include <charconv>
#include <cmath>

namespace framework {
namespace {

template <typename T>
std::optional<T> ParseWhole(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that does not fit, so "60px" leaves `at` before `end`
  // and is rejected.
  if (ec != std::errc() || at != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::int32_t> ParseInt32(std::string_view text) { return ParseWhole<std::int32_t>(text); }

std::optional<float> ParseFloat(std::string_view text) {
  const auto value = ParseWhole<float>(text);
  // from_chars accepts "inf" and "nan" as floats, hence the extra check.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

}  // namespace framework
