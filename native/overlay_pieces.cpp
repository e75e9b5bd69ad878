/*
 * Small builders shared by the overlay windows and the banner, assembling nodes from sprites,
 * labels, colliders and buttons. OverlayNode is the base: Backdrop, OverlayText and DialogButton
 * create their own child node through it, whereas OverlaySprite adds to the node it is given.
 * Callers pass depths explicitly and use the returned references for further settings, such as
 * alignment or click handlers.
 */
#include "native/overlay_pieces.h"

#include "engine/core/node.h"
#include "engine/ui/anchor.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"

namespace native {
namespace {

// Room left free at each end of a dialog button's caption, where the button's ends round off.
constexpr float kCaptionPadding = 2 * 18;

}  // namespace

engine::Node& OverlayNode(engine::Node& parent, const std::string& name, engine::Vec2 position) {
  engine::Node& node = engine::Node::Create(name, &parent);
  node.localPosition = position;
  return node;
}

// Stretched by its anchor, so no size is passed. The opacity is set through alpha and the colour's
// own alpha stays 1.
engine::Sprite& Backdrop(engine::Node& parent, int depth, float alpha) {
  engine::Node& node = OverlayNode(parent, "Backdrop");
  auto& shade = node.AddComponent<engine::Sprite>();  // no artwork: a plain rectangle in its tint
  shade.spriteName.clear();
  shade.color = {0.02f, 0.03f, 0.04f, 1};
  shade.alpha = alpha;
  shade.depth = depth;
  node.AddComponent<engine::Anchor>().Stretch();
  node.AddComponent<engine::BoxCollider>();
  return shade;
}

engine::Sprite& OverlaySprite(engine::Node& node, const std::string& atlas, const std::string& name, engine::Vec2 size,
                              int depth) {
  auto& sprite = node.AddComponent<engine::Sprite>();
  sprite.atlas = atlas;
  sprite.spriteName = name;
  sprite.SetSize(size.x, size.y);
  sprite.depth = depth;
  return sprite;
}

// The label gets a child node of its own, so one parent can carry many texts at different
// positions.
engine::Label& OverlayText(engine::Node& parent, const std::string& name, const std::string& text,
                           engine::Vec2 position, int fontSize, engine::Vec2 size, int depth, engine::Color color) {
  auto& label = OverlayNode(parent, name, position).AddComponent<engine::Label>();
  label.text = text;
  label.fontSize = fontSize;
  label.color = color;
  label.depth = depth;
  label.SetSize(size.x, size.y);
  return label;
}

// The caption is a separate child named after the button, "ConsentAcceptText" for "ConsentAccept",
// one depth above the artwork so that it is not hidden. A button 200 wide leaves 200 - 36 = 164
// for the caption. No click handler is attached here; the caller subscribes on the returned
// button.
engine::Button& DialogButton(engine::Node& parent, const std::string& name, const std::string& caption,
                             engine::Vec2 position, float width, int depth) {
  engine::Node& node = OverlayNode(parent, name, position);
  OverlaySprite(node, engine::Sprite::kDefaultAtlas, "BtnDialog", {width, 46}, depth);
  node.AddComponent<engine::BoxCollider>();
  auto& button = node.AddComponent<engine::Button>();
  button.pressedSprite = "BtnDialogOn";
  // Clear of the rounded ends; a long caption wraps onto a second line instead of shrinking.
  OverlayText(node, name + "Text", caption, {}, 15, {width - kCaptionPadding, 40}, depth + 1).fit =
      engine::TextFit::Wrap;
  return button;
}

}  // namespace native
