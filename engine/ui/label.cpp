/*
 * Measures the text again only when the text, its size or the font generation differs from the
 * last measurement.
 */
#include "engine/ui/label.h"

#include "engine/ui/font_cache.h"

namespace engine {

Vec2 Label::PrintedSize() const {
  if (measuredSize_ != fontSize || measuredText_ != text || measuredFont_ != FontCache::generation()) {
    measured_ = FontCache::MeasureText(text, static_cast<float>(fontSize));
    measuredText_ = text;
    measuredSize_ = fontSize;
    measuredFont_ = FontCache::generation();
  }
  return measured_;
}

}  // namespace engine
