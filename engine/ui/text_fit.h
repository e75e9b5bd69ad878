#pragma once
// Texts made to fit a width at their own em size, so a label keeps a readable size instead of
// shrinking (a Label shrinks whatever is wider than its rectangle). Widths in UI pixels, `pixels`
// the em size; cuts fall between UTF-8 characters. Without a font, or without a width (≤ 0),
// the text comes back unchanged.
// Main thread (measures with the interface font).
#include <string>

namespace engine {

// Words wrapped onto at most `maxLines` lines ("\n" between them); a word wider than a line is
// broken, and what does not fit on the last line ends in "…". A "\n" in `text` starts a new line.
std::string WrapToWidth(const std::string& text, float width, float pixels, int maxLines);

// The end of `text` kept whole and its start replaced by "…" (paths, where the end matters).
std::string ElideStart(const std::string& text, float width, float pixels);

}  // namespace engine
