#pragma once
// Small builders shared by the console's scene files: a positioned child node, a sprite on a node,
// a text label, and the console's palette.
#include <string>

#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"

namespace app {

inline constexpr engine::Color kTextDim{0.58f, 0.63f, 0.70f, 1};
inline constexpr engine::Color kTextBright{0.86f, 0.90f, 0.94f, 1};
inline constexpr engine::Color kCyan{0, 0.8f, 1, 1};
inline constexpr engine::Color kOrange{1, 0.54f, 0.16f, 1};
inline constexpr engine::Color kRed{1, 0.23f, 0.29f, 1};

engine::Node& Group(engine::Node& parent, std::string name, engine::Vec2 position = {});
engine::Sprite& AddSprite(engine::Node& node, const std::string& spriteName, engine::Vec2 size, int depth);
// A fixed interface text: the key's text in the current language, `builtIn` where no table has it.
struct Tr {
  std::string key;
  std::string builtIn;
};

// A label on its own child node, one line high for its font size.
engine::Label& Text(engine::Node& parent, std::string name, std::string text, engine::Vec2 position, int fontSize,
                    engine::Color color, float width, int depth);
// The same for a fixed text, bound to its key so it follows the interface language; a text wider
// than the box wraps onto the lines the box holds (one unless the caller makes it taller).
engine::Label& Text(engine::Node& parent, std::string name, const Tr& text, engine::Vec2 position, int fontSize,
                    engine::Color color, float width, int depth);
// A dialog-style button with a caption of its own (`label`, when asked for, gets the caption).
engine::Node& TextButton(engine::Node& parent, const std::string& name, const std::string& text, engine::Vec2 position,
                         engine::Vec2 size, int depth, engine::Label** label = nullptr);

}  // namespace app
