#pragma once
// Cutting values out of the service's JSON answers by fixed markers, as the client reads them:
// ordinal, case-sensitive searches; values verbatim (no escape is decoded). An empty marker is
// never found. Any thread.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace media {

// The text between the first `left` at or after `start` and the next `right` after it; empty
// when either is missing.
std::string Substring(std::string_view text, std::string_view left, std::string_view right, std::size_t start = 0);
// Every piece between `left` and the following `right`, scanning on after each `right`.
std::vector<std::string> Substrings(std::string_view text, std::string_view left, std::string_view right,
                                    std::size_t start = 0);

}  // namespace media
