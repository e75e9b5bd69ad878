/*
 * Creates the nodes, sprites, labels and buttons that the scene builders put together. The helpers
 * build on each other: a label gets its own node from Group, the translated Text starts as a plain
 * one, and TextButton combines them. They return references, so callers can go on adjusting what
 * was made.
 */
#include "app/scenes/scene_pieces.h"

#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/localize.h"

namespace app {

engine::Node& Group(engine::Node& parent, std::string name, engine::Vec2 position) {
  engine::Node& node = engine::Node::Create(std::move(name), &parent);
  node.localPosition = position;
  return node;
}

engine::Sprite& AddSprite(engine::Node& node, const std::string& spriteName, engine::Vec2 size, int depth) {
  auto& sprite = node.AddComponent<engine::Sprite>();
  sprite.spriteName = spriteName;
  sprite.SetSize(size.x, size.y);
  sprite.depth = depth;
  return sprite;
}

engine::Label& Text(engine::Node& parent, std::string name, std::string text, engine::Vec2 position, int fontSize,
                    engine::Color color, float width, int depth) {
  auto& label = Group(parent, std::move(name), position).AddComponent<engine::Label>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  label.color = color;
  label.depth = depth;
  // The box is 1.4 times the font size high, so size 20 gives 28 px, room for one line.
  label.SetSize(width, static_cast<float>(fontSize) * 1.4f);
  return label;
}

engine::Label& Text(engine::Node& parent, std::string name, const Tr& text, engine::Vec2 position, int fontSize,
                    engine::Color color, float width, int depth) {
  // The built-in text is in place first, before the label is bound to its key.
  engine::Label& label = Text(parent, std::move(name), text.builtIn, position, fontSize, color, width, depth);
  // Every language's text keeps the font size: it wraps onto the lines its box holds.
  label.fit = engine::TextFit::Wrap;
  engine::Localize::Bind(label, text.key);
  return label;
}

engine::Node& TextButton(engine::Node& parent, const std::string& name, const std::string& text, engine::Vec2 position,
                         engine::Vec2 size, int depth, engine::Label** label) {
  engine::Node& node = Group(parent, name, position);
  AddSprite(node, "BtnDialog", size, depth);
  node.AddComponent<engine::BoxCollider>();
  node.AddComponent<engine::Button>().pressedSprite = "BtnDialogOn";
  // The caption lies two layers above the button's sprite, leaving depth + 1 free between them. No
  // click handler is attached here; the caller adds it through the returned node's Button.
  engine::Label& l = Text(node, name + "Text", text, {}, 12, kTextBright, size.x, depth + 2);
  if (label) *label = &l;
  return node;
}

}  // namespace app
