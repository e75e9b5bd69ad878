/*
 * Cuts text out between two literal markers, once or repeatedly, by searching for the right marker
 * from just past the left one.
 */
#include "media/soundcloud_markers.h"

namespace media {

std::string Substring(std::string_view text, std::string_view left, std::string_view right, std::size_t start) {
  if (left.empty() || right.empty() || start > text.size()) return {};
  const std::size_t from = text.find(left, start);
  if (from == std::string_view::npos) return {};
  const std::size_t begin = from + left.size();
  const std::size_t end = text.find(right, begin);
  if (end == std::string_view::npos) return {};
  return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> Substrings(std::string_view text, std::string_view left, std::string_view right,
                                    std::size_t start) {
  std::vector<std::string> pieces;
  if (left.empty() || right.empty()) return pieces;
  std::size_t at = start;
  while (at <= text.size()) {
    const std::size_t from = text.find(left, at);
    if (from == std::string_view::npos) break;
    const std::size_t begin = from + left.size();
    const std::size_t end = text.find(right, begin);
    if (end == std::string_view::npos) break;
    pieces.emplace_back(text.substr(begin, end - begin));
    // Resuming past the right marker, which is not empty, guarantees progress. With "[" and "]",
    // "a[1]b[2]" gives "1", resumes at 4, gives "2", then stops at 8, the text's length.
    at = end + right.size();
  }
  return pieces;
}

}  // namespace media
