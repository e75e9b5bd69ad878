/*
 * Fits text by measuring candidates with the interface font and keeping the longest that is narrow
 * enough. WrapToWidth splits the text at newlines and gives each paragraph the lines still free;
 * WrapParagraph fills them with whole words and lets ElideEnd close the last one. Cuts inside a
 * word come from a binary search over character starts, which relies on a longer text not
 * measuring narrower.
 */
#include "engine/ui/text_fit.h"

#include <algorithm>
#include <vector>

#include "engine/ui/font_cache.h"

namespace engine {
namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";  // …

float Width(const std::string& text, float pixels) { return FontCache::MeasureText(text, pixels).x; }

// Byte offsets of every character start, and the text's end.
std::vector<size_t> CharStarts(const std::string& text) {
  // Bytes of the form 10xxxxxx continue a character, so "a…" gives 0, 1 and the end, 4. The extra
  // end entry makes size() - 1 the number of characters.
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

// The largest n in [0, count] for which fits(n) holds; fits is monotone (true up to some n).
template <typename Fits>
size_t LargestFitting(size_t count, Fits fits) {
  size_t lo = 0, hi = count;
  while (lo < hi) {
    // Rounded up, or lo = 3 and hi = 4 would try 3 forever. fits(0) is not asked: 0 is the answer
    // when nothing else fits.
    const size_t mid = (lo + hi + 1) / 2;
    if (fits(mid)) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return lo;
}

std::string ElideEnd(const std::string& text, float width, float pixels) {
  if (Width(text, pixels) <= width) return text;
  const std::vector<size_t> starts = CharStarts(text);
  const size_t n = LargestFitting(starts.size() - 1, [&](size_t chars) {
    return Width(text.substr(0, starts[chars]) + kEllipsis, pixels) <= width;
  });
  // When not even one character fits, the ellipsis stands alone, even if it is wider than `width`.
  return text.substr(0, starts[n]) + kEllipsis;
}

// The longest start of `text` (at least one character) that fits `width`, in bytes.
size_t FittingPrefix(const std::string& text, float width, float pixels) {
  const std::vector<size_t> starts = CharStarts(text);
  const size_t n = LargestFitting(starts.size() - 1,
                                  [&](size_t chars) { return Width(text.substr(0, starts[chars]), pixels) <= width; });
  // Taking one character even when it is too wide keeps WrapParagraph's loop moving; the min
  // covers an empty text.
  return starts[n == 0 ? std::min<size_t>(1, starts.size() - 1) : n];
}

std::string WrapParagraph(const std::string& text, float width, float pixels, int maxLines) {
  if (Width(text, pixels) <= width) return text;
  std::vector<std::string> lines;
  std::string rest = text;
  // The last allowed line is left to ElideEnd, so with maxLines 1 this loop does not run.
  while (!rest.empty() && static_cast<int>(lines.size()) < maxLines - 1) {
    if (Width(rest, pixels) <= width) break;
    // The longest run of whole words that fits; a first word wider than the line is broken.
    std::string line;
    size_t taken = 0;
    size_t pos = 0;
    while (pos < rest.size()) {
      const size_t space = rest.find(' ', pos);
      const size_t end = space == std::string::npos ? rest.size() : space;
      // Measured from the start of the line, not word by word, so the spaces between words count.
      const std::string candidate = rest.substr(0, end);
      if (Width(candidate, pixels) > width) break;
      line = candidate;
      taken = end;
      pos = end + 1;
    }
    if (line.empty()) {
      taken = FittingPrefix(rest, width, pixels);
      line = rest.substr(0, taken);
    }
    lines.push_back(line);
    // The spaces at the break are dropped, so the next line starts with a word and trailing spaces
    // add no line.
    rest = rest.substr(taken);
    while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  }
  if (!rest.empty()) lines.push_back(ElideEnd(rest, width, pixels));
  std::string wrapped;
  for (const std::string& line : lines) wrapped += (wrapped.empty() ? "" : "\n") + line;
  return wrapped;
}

// An empty paragraph counts as one line, so blank lines use up maxLines too.
int LineCount(const std::string& text) { return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

std::string WrapToWidth(const std::string& text, float width, float pixels, int maxLines) {
  if (maxLines < 1 || width <= 0) return text;
  std::vector<std::string> paragraphs;
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    paragraphs.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::string out;
  int used = 0;
  for (size_t i = 0; i < paragraphs.size() && used < maxLines; ++i) {
    const int left = maxLines - used;
    std::string wrapped = WrapParagraph(paragraphs[i], width, pixels, left);
    // Paragraphs that would find no line left join the last one, which then ends in "…".
    if (i + 1 < paragraphs.size() && LineCount(wrapped) >= left) {
      // Joined from the unwrapped paragraph, since `wrapped` may already hold line breaks or an
      // ellipsis. With "a\nb\nc" on two lines, "a" takes the first and "b c" is fitted into the
      // second.
      std::string rest = paragraphs[i];
      for (size_t j = i + 1; j < paragraphs.size(); ++j) rest += " " + paragraphs[j];
      wrapped = WrapParagraph(rest, width, pixels, left);
      i = paragraphs.size();
    }
    used += LineCount(wrapped);
    out += (out.empty() ? "" : "\n") + wrapped;
  }
  return out;
}

std::string ElideStart(const std::string& text, float width, float pixels) {
  if (width <= 0 || Width(text, pixels) <= width) return text;
  const std::vector<size_t> starts = CharStarts(text);
  const size_t count = starts.size() - 1;
  // Counts characters from the end: of 10 characters with 4 fitting, the text from starts[6] is
  // kept.
  const size_t n = LargestFitting(
      count, [&](size_t chars) { return Width(kEllipsis + text.substr(starts[count - chars]), pixels) <= width; });
  return kEllipsis + text.substr(starts[count - n]);
}

}  // namespace engine
