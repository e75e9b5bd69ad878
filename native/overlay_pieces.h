#pragma once
// Building blocks of the desktop services' windows, drawn over everything else: a dimmed
// backdrop that takes every touch, framed panels, text and dialog buttons in the console's
// artwork. Main thread.
#include <functional>
#include <string>

#include "engine/core/math.h"
#include "engine/core/node.h"

namespace engine {
class Button;
class Label;
class Sprite;
}  // namespace engine

namespace native {

// Windows of the native services sit above every scene widget (the console stays below 100).
inline constexpr int kOverlayDepth = 1000;
inline constexpr engine::Color kOverlayText{0.86f, 0.90f, 0.94f, 1};
inline constexpr engine::Color kOverlayDim{0.58f, 0.63f, 0.70f, 1};

engine::Node& OverlayNode(engine::Node& parent, const std::string& name, engine::Vec2 position = {});
// A window component on a new child node ("<name>(Clone)"), its fields set by `setup` before it
// wakes (it builds itself at Awake).
template <typename T>
T& OpenWindow(engine::Node& parent, const std::string& name, const std::function<void(T&)>& setup) {
  T* window = nullptr;
  engine::Node::Instantiate({name,
                             [&](engine::Node& node) {
                               window = &node.AddComponent<T>();
                               setup(*window);
                             }},
                            &parent);
  return *window;
}

// Covers the whole screen at `depth`, dimmed by `alpha`, and swallows the pointer.
engine::Sprite& Backdrop(engine::Node& parent, int depth, float alpha);
engine::Sprite& OverlaySprite(engine::Node& node, const std::string& atlas, const std::string& name, engine::Vec2 size,
                              int depth);
engine::Label& OverlayText(engine::Node& parent, const std::string& name, const std::string& text,
                           engine::Vec2 position, int fontSize, engine::Vec2 size, int depth,
                           engine::Color color = kOverlayText);
// A dialog button with a caption; its click list is the caller's.
engine::Button& DialogButton(engine::Node& parent, const std::string& name, const std::string& caption,
                             engine::Vec2 position, float width, int depth);

}  // namespace native
