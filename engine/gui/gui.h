#pragma once
// The immediate-mode GUI for debug menus and the log console, drawn above the widgets. Call it
// from a component's OnGUI (the GUI pass); outside the pass, or without a screen, every call
// does nothing and answers false. Rectangles are in window pixels with the origin at the top
// left and y downwards (the screen size is Device::ScreenWidth/Height); inside a Window they are
// relative to the window's top-left corner. Main thread.
//
//   void OnGUI() override {
//     Gui::Box({640, 0, 640, 300}, "Menu", style);
//     if (Gui::Button({660, 60, 200, 60}, "Back")) GoBack();
//     rect = Gui::Window(123456, rect, "Console", [&] { ... Gui::FlowLabel(line); ... });
//   }
#include <functional>
#include <string>
#include <vector>

#include "engine/gui/gui_style.h"
#include "engine/ui/rect.h"

namespace engine {

class Gui {
 public:
  // True inside the GUI pass when there is a screen to draw on.
  static bool Available();

  static void Box(Rect rect, const std::string& text, const GuiStyle& style = {});
  static void Label(Rect rect, const std::string& text, const GuiStyle& style = {});
  // True in the frame the button is clicked (pressed and released over it).
  static bool Button(Rect rect, const std::string& text, const GuiStyle& style = {}, const std::string& tooltip = "");
  // Returns the new value: flipped in the frame it is clicked. `image`, when given, is drawn as the box.
  static bool Toggle(Rect rect, bool value, const std::string& text, GuiImage image = {}, const GuiStyle& style = {},
                     const std::string& tooltip = "");

  // A window with an id and a title; `content` draws its controls. The window can be dragged by
  // `dragStrip` (relative to the window; default: the title row). Returns the rectangle after
  // this frame's drag: keep it and pass it back next frame.
  static Rect Window(int id, Rect rect, const std::string& title, const std::function<void()>& content,
                     const GuiStyle& style = {}, Rect dragStrip = {});

  // A scrolling area; scrollPosition (pixels scrolled, x and y) is read and written back at End.
  static void BeginScrollView(Rect rect, Vec2& scrollPosition);
  // The same in the flow layout: `size` zero fills the space left; a negative height leaves
  // that much room below.
  static void BeginScrollView(Vec2& scrollPosition, Vec2 size = {});
  static void EndScrollView();
  // How far the scroll view ended last could scroll down, in pixels (0 when all its content shows).
  static float LastScrollMaxY();

  // Flow layout (inside windows and scroll views): one control below the other; SameLine()
  // puts the next control beside the last. A zero size fits the text.
  static void FlowLabel(const std::string& text, const GuiStyle& style = {});
  static bool FlowButton(const std::string& text, Vec2 size = {}, const GuiStyle& style = {},
                         const std::string& tooltip = "");
  static bool FlowToggle(bool value, const std::string& text, GuiImage image = {}, Vec2 size = {},
                         const GuiStyle& style = {}, const std::string& tooltip = "");
  static void SameLine(float spacing = -1);
  // Room left in the current window or scroll view.
  static Vec2 ContentRegionAvailable();

  // An image from the data folder ("Image/checkbox_true"), or from PNG/SVG bytes. Textures are
  // made when first drawn, so images may be loaded before the screen exists.
  static GuiImage LoadImage(const std::string& resourcePath);
  static GuiImage LoadImageFromBytes(const std::vector<unsigned char>& bytes);

  // Whether a point (window pixels, y downwards) is on a GUI control or window drawn in the last
  // frame; presses there do not reach the widgets. Boxes and labels do not count.
  static bool IsOver(Vec2 windowPoint);
};

}  // namespace engine
