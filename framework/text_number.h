#pragma once
// Numbers read from a value's text form, whatever the process's locale: the whole text must be
// the number ("60", "-3", "0.5"), a value outside the type's range does not convert, and
// neither do NaN and infinities. Any thread.
#include <cstdint>
#include <optional>
#include <string_view>

namespace framework {

std::optional<std::int32_t> ParseInt32(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);

}  // namespace framework
