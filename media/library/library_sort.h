#pragma once
// The orders the library lists tracks in. Relevance is the search's own (best match first) and
// falls back to Title without a search text.
#include <optional>
#include <string_view>

namespace media {

enum class LibrarySort { Relevance, Title, Artist, Album, Bpm, Key, Duration, Added };

std::optional<LibrarySort> LibrarySortFromName(std::string_view name);
std::string_view LibrarySortName(LibrarySort sort);

}  // namespace media
