#pragma once
// Splits a date text at `separator`, dropping empty pieces.
#include <string>
#include <string_view>
#include <vector>

namespace events {

inline std::vector<std::string_view> SplitDropEmpty(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  while (!text.empty()) {
    const auto at = text.find(separator);
    const std::string_view piece = text.substr(0, at);
    if (!piece.empty()) pieces.push_back(piece);
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return pieces;
}

}  // namespace events
