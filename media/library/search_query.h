#pragma once
// Turns what a user types into an FTS5 query that finds every word as a prefix ("dep mod" finds
// "Depeche Mode"). Each word becomes a quoted FTS5 string with its quotes doubled, so no text can
// reach FTS5's operators or column filters; the result is bound as a parameter, never pasted into
// SQL. Empty when the text has no word to look for. Any thread.
#include <string>
#include <string_view>

namespace media {

std::string FtsPrefixQuery(std::string_view text);

// `text` as UTF-8 fit for one line of display: broken sequences become U+FFFD, control characters
// (tabs and line breaks too) a space, and the ends are trimmed.
std::string DisplayText(std::string_view text);

}  // namespace media
