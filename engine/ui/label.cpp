/*
 * Computes a label's wrapped text and printed size on demand and caches both, redoing the work
 * when an input or the font generation has changed.
 */
#include "engine/ui/label.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/font_cache.h"
#include "engine/ui/text_fit.h"

namespace engine {

const std::string& Label::DisplayedText() const {
  if (fit != TextFit::Wrap || autoSize) return text;
  const Vec2 box{width, height};
  if (wrapSource_ != text || wrapSize_ != fontSize || wrapFont_ != FontCache::generation() || !(wrapBox_ == box)) {
    wrapSource_ = text;
    wrapSize_ = fontSize;
    wrapFont_ = FontCache::generation();
    wrapBox_ = box;
    const float lineHeight = FontCache::MeasureText("A", static_cast<float>(fontSize)).y;
    // Half a pixel of tolerance keeps rounding from losing a line: 47.6 high with 24 pixel lines
    // gives 48.1 / 24, so 2 lines. At least one line is kept, however low the box.
    const int lines = lineHeight > 0 ? std::max(1, static_cast<int>(std::floor((height + 0.5f) / lineHeight))) : 1;
    wrapped_ = WrapToWidth(text, width, static_cast<float>(fontSize), lines);
  }
  return wrapped_;
}

Vec2 Label::PrintedSize() const {
  const std::string& shown = DisplayedText();
  // Keyed on the displayed text, so a new wrapping is measured again too.
  if (measuredSize_ != fontSize || measuredText_ != shown || measuredFont_ != FontCache::generation()) {
    measured_ = FontCache::MeasureText(shown, static_cast<float>(fontSize));
    measuredText_ = shown;
    measuredSize_ = fontSize;
    measuredFont_ = FontCache::generation();
  }
  return measured_;
}

}  // namespace engine
