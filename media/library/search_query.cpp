/*
 * Cleans arbitrary bytes into displayable UTF-8 and builds an FTS5 prefix query from the cleaned
 * text. The query builder runs the cleaner first, so tabs and line breaks are already spaces and a
 * search for ' ' finds each word's end.
 */
#include "media/library/search_query.h"

#include <cstdint>

namespace media {
namespace {

// Length of the valid UTF-8 sequence at `text[i]`, 0 when it is broken.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  std::uint32_t min = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xe0) == 0xc0)
    length = 2, min = 0x80;
  else if ((lead & 0xf0) == 0xe0)
    length = 3, min = 0x800;
  else if ((lead & 0xf8) == 0xf0)
    length = 4, min = 0x10000;
  else
    return 0;
  if (i + length > text.size()) return 0;
  // Keeps the lead byte's payload bits: the mask is 0x1f for length 2, 0x0f for 3 and 0x07 for 4.
  std::uint32_t code = lead & (0x3f >> (length - 1));
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xc0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3f);
  }
  // Rejects overlong forms, surrogates and values past U+10FFFF: C0 80 decodes to 0, below its
  // minimum of 0x80.
  if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  return length;
}

// A word FTS5's default tokenizer keeps something of: a letter or digit, or any non-ASCII text.
bool HasWordCharacter(std::string_view word) {
  for (const char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || (byte >= '0' && byte <= '9') || ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z')) return true;
  }
  return false;
}

}  // namespace

std::string DisplayText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = SequenceLength(text, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so E2 82 followed by "A" gives two replacement characters and
      // keeps the "A".
      ++i;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (length == 1 && (byte < 0x20 || byte == 0x7f))
      out += ' ';
    else
      out.append(text.substr(i, length));
    i += length;
  }
  const auto first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string FtsPrefixQuery(std::string_view text) {
  const std::string clean = DisplayText(text);
  std::string query;
  std::size_t start = 0;
  while (start < clean.size()) {
    std::size_t end = clean.find(' ', start);
    if (end == std::string::npos) end = clean.size();
    const std::string_view word = std::string_view(clean).substr(start, end - start);
    start = end + 1;
    // A word such as "-" would be a quoted string without a token, so it is dropped.
    if (!HasWordCharacter(word)) continue;
    if (!query.empty()) query += ' ';
    query += '"';
    for (const char c : word) {
      if (c == '"') query += '"';
      query += c;
    }
    // The star must stand outside the quotes to mean a prefix: dep mod becomes "dep"* "mod"*, and
    // FTS5 reads the space as AND.
    query += "\"*";
  }
  return query;
}

}  // namespace media
