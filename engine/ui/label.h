#pragma once
// Text in the interface font (DejaVu Sans, or the current language's font, see Localization). `fontSize` is the em size
// in UI pixels. The text is placed inside the widget's rectangle by `alignment` (centred vertically) and shrunk to fit
// its width; with `autoSize` the rectangle follows the text instead. "\n" starts a new line. The colour is the widget's
// tint. Main thread.
#include <string>

#include "engine/ui/widget.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };
// What a label does with a text wider or taller than its rectangle: Shrink scales it down;
// Wrap keeps the font size, wraps the words onto the lines the rectangle's height holds and ends
// the last in "…" when the rest does not fit (engine::WrapToWidth).
enum class TextFit { Shrink, Wrap };

class Label : public Widget {
 public:
  std::string text;
  int fontSize = 24;
  TextAlignment alignment = TextAlignment::Center;
  bool autoSize = false;
  TextFit fit = TextFit::Shrink;

  WidgetKind Kind() const override { return WidgetKind::Label; }

  // The text as drawn: `text`, or with Wrap the wrapped text.
  const std::string& DisplayedText() const;
  // Size of the displayed text at `fontSize`, in UI pixels; {0, 0} for empty text or when no font loads.
  Vec2 PrintedSize() const;

 private:
  mutable std::string wrapSource_, wrapped_;
  mutable int wrapSize_ = -1, wrapFont_ = -1;
  mutable Vec2 wrapBox_;
  mutable std::string measuredText_;
  mutable int measuredSize_ = -1;
  mutable int measuredFont_ = -1;
  mutable Vec2 measured_;
};

}  // namespace engine
