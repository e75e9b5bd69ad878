/*
 * Draws immediate-mode controls with Dear ImGui. Drawing calls work only while the backend is in a
 * frame; otherwise they do nothing and hand back their input or an empty result. A shared stack
 * records the ImGui windows and children that are open. It decides whether a positioned control is
 * placed in the current window or gets one of its own, and it lets leftovers be closed after the
 * pass. Scroll offsets and window drags are kept by id from frame to frame, while positions belong
 * to the caller.
 */
#include "engine/gui/gui.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <exception>
#include <functional>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/gui/gui_backend.h"
#include "engine/gui/gui_images.h"

namespace engine {
namespace {

// What Gui has opened, so that the frame can be closed cleanly even after a caller's mistake.
enum class Open { ControlWindow, Window, Child };
// Innermost scope last. Each entry stands for one ImGui Begin or BeginChild, so pushing and
// popping must go together with the ImGui calls.
std::vector<Open>& Stack() {
  static std::vector<Open> stack;
  return stack;
}
// Links an open scroll view to the caller's offset. EndScrollView writes through the pointer, so
// the caller's variable must live until then.
struct ScrollState {
  Vec2* target = nullptr;
  Vec2 reported;
};
std::vector<ScrollState>& Scrolls() {
  static std::vector<ScrollState> scrolls;
  return scrolls;
}
// The offset each scroll view had when it was last ended, by ImGui id. A caller's value that
// differs from it was changed by the caller.
std::unordered_map<ImGuiID, Vec2>& ReportedScroll() {
  static std::unordered_map<ImGuiID, Vec2> reported;
  return reported;
}
// Whether a window is being dragged, by the caller's window id; a drag spans many frames.
std::unordered_map<int, bool>& Dragging() {
  static std::unordered_map<int, bool> dragging;
  return dragging;
}

// Null outside a frame. The helpers below use the result unchecked, so a public call must test it
// before reaching them.
GuiBackend* Backend() {
  GuiBackend* b = GuiBackend::Current();
  return b && b->inFrame() ? b : nullptr;
}

ImU32 ToU32(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }
ImVec4 ToVec4(Color c) { return ImVec4(c.r, c.g, c.b, c.a); }

float FontSize(const GuiStyle& style) { return style.fontSize > 0 ? style.fontSize : Backend()->defaultFontSize(); }

// Pushes the GUI font at the style's size; the scale is put back before the pop so that the
// outer size is restored.
class FontScope {
 public:
  explicit FontScope(float size) : font_(Backend()->font()), old_(font_->Scale) {
    // For a font built at 20 pixels and a wanted size of 30 the scale is 1.5. The scale must be
    // set before the push, which is when ImGui works out the current size from it.
    font_->Scale = size / font_->FontSize;
    ImGui::PushFont(font_);
  }
  ~FontScope() {
    font_->Scale = old_;
    ImGui::PopFont();
  }

 private:
  // Must stay declared before old_, whose initialiser reads through it.
  ImFont* font_;
  float old_;
};

bool InsideWindow() { return !Stack().empty(); }

// A positioned control outside any window lives in a small window of its own, exactly its
// rectangle. Boxes and labels let the pointer through, to the controls drawn over them and to
// the widgets below.
class ControlScope {
 public:
  explicit ControlScope(Rect r, bool interactive = true) {
    // Inside a window the rectangle is relative to that window and moves with its scrolling.
    // Nothing is opened, so the destructor has nothing to close.
    if (InsideWindow()) {
      ImGui::SetCursorPos(ImVec2(r.x, r.y));
      return;
    }
    own_ = true;
    ImGui::SetNextWindowPos(ImVec2(r.x, r.y), ImGuiCond_Always);
    // At least one pixel, because ImGui takes a size of 0 as a request to fit the window to its
    // content.
    ImGui::SetNextWindowSize(ImVec2(std::max(r.width, 1.f), std::max(r.height, 1.f)), ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    // ImGui's default minimum size would enlarge small controls beyond their rectangle.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
    const std::string name = "##gui" + std::to_string(Backend()->NextControlIndex());
    ImGui::Begin(name.c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove |
                     (interactive ? 0 : ImGuiWindowFlags_NoMouseInputs));
    // As in any immediate-mode GUI a control drawn later lies over one drawn before (a menu's
    // buttons over its box), whatever order the windows had in earlier frames.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    // Begin has already used these values; popping them now keeps them away from windows opened
    // later, such as a tooltip.
    ImGui::PopStyleVar(3);
    if (interactive) Backend()->NoteWindow(r);
    Stack().push_back(Open::ControlWindow);
  }
  ~ControlScope() {
    if (!own_) return;
    Stack().pop_back();
    ImGui::End();
  }

 private:
  bool own_ = false;
};

// Reads the value as row * 3 + column and turns both into 0, 0.5 or 1. Value 5 is column 2 of row
// 1, which gives (1, 0.5): right edge, middle height.
ImVec2 AlignFraction(GuiAlign a) {
  const int i = static_cast<int>(a);
  return ImVec2((i % 3) * 0.5f, (i / 3) * 0.5f);
}

// Text inside [min, max] (screen space of the current window) by the style's alignment.
void AlignedText(ImVec2 min, ImVec2 max, const std::string& text, const GuiStyle& style, float padding) {
  if (text.empty()) return;
  const float size = FontSize(style);
  ImFont* font = Backend()->font();
  // A wrap width of 0 turns wrapping off.
  const float wrap = style.wordWrap ? std::max(1.f, max.x - min.x - 2 * padding) : 0.f;
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, wrap, text.c_str());
  const ImVec2 f = AlignFraction(style.alignment);
  // The fraction shares out the space left beside the text. In a width of 100 with padding 4,
  // centred text 40 wide starts at 4 + (100 - 8 - 40) * 0.5 = 30. Text that is too large makes
  // that space negative and sticks out, so the clip rectangle below cuts it to the area.
  const ImVec2 pos(min.x + padding + (max.x - min.x - 2 * padding - extent.x) * f.x,
                   min.y + padding + (max.y - min.y - 2 * padding - extent.y) * f.y);
  const ImVec4 clip(min.x, min.y, max.x, max.y);
  ImGui::GetWindowDrawList()->AddText(font, size, pos, ToU32(style.textColor), text.c_str(), nullptr, wrap, &clip);
}

void Tooltip(const std::string& tooltip) {
  // Refers to the item placed last, so no other item may come between it and this call. The "%s"
  // keeps percent signs in the text literal.
  if (!tooltip.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tooltip.c_str());
}

// The box of a toggle, then its text, drawn over the item just placed.
void DrawToggle(bool value, const std::string& text, GuiImage image, const GuiStyle& style) {
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float h = max.y - min.y;
  // The box is centred vertically: a row 30 high with font size 15 gives a side of 18, starting 6
  // below the top.
  const float side = std::min(h, FontSize(style) * 1.2f);
  const ImVec2 boxMin(min.x, min.y + (h - side) / 2), boxMax(min.x + side, min.y + (h + side) / 2);
  if (ImGui::IsItemHovered()) dl->AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_FrameBgHovered));
  // An image replaces both box and mark and is drawn the same for either value, so the caller
  // picks the picture that matches the state.
  if (image) {
    if (SDL_Texture* tex = Backend()->ImageTexture(image.id))
      dl->AddImage(static_cast<ImTextureID>(tex), boxMin, boxMax);
  } else {
    dl->AddRectFilled(boxMin, boxMax, ImGui::GetColorU32(ImGuiCol_FrameBg));
    if (value) {
      const float inset = side * 0.22f;
      dl->AddRectFilled(ImVec2(boxMin.x + inset, boxMin.y + inset), ImVec2(boxMax.x - inset, boxMax.y - inset),
                        ImGui::GetColorU32(ImGuiCol_CheckMark));
    }
  }
  GuiStyle textStyle = style;
  // Any left alignment becomes middle-left, so that the text lines up with the centred box;
  // centred and right-aligned styles stay as they are.
  if (static_cast<int>(style.alignment) % 3 == 0) textStyle.alignment = GuiAlign::MiddleLeft;
  AlignedText(ImVec2(boxMax.x + side * 0.25f, min.y), max, text, textStyle, 0);
}

// Mixes kind, label and position, so that equal labels at different places can be told apart;
// position (10, 20) contributes 70 + 2620 = 2690. A control whose label or position changes gets a
// new id and loses a press in progress.
ImGuiID ControlId(const char* kind, const std::string& text, Rect r) {
  ImGui::PushID(kind);
  ImGui::PushID(text.c_str());
  ImGui::PushID(static_cast<int>(r.x * 7 + r.y * 131));
  const ImGuiID id = ImGui::GetID("##control");
  ImGui::PopID();
  ImGui::PopID();
  ImGui::PopID();
  return id;
}

void BeginChildScroll(const char* name, ImVec2 size, Vec2& scroll) {
  ImGui::BeginChild(name, size, false, ImGuiWindowFlags_HorizontalScrollbar);
  Stack().push_back(Open::Child);
  // Taken inside the child, as EndScrollView does, so that both reach the same entry.
  const ImGuiID id = ImGui::GetID("##scroll");
  // If the view ended at 120 and the caller then sets its variable to 0, the values differ and the
  // view is sent to the top. Exact comparison works because EndScrollView stores the same numbers
  // in both places.
  auto& reported = ReportedScroll()[id];
  // The caller moved the view: follow it. Otherwise the view keeps its own scrolling.
  if (scroll.x != reported.x) ImGui::SetScrollX(scroll.x);
  if (scroll.y != reported.y) ImGui::SetScrollY(scroll.y);
  Scrolls().push_back({&scroll, reported});
}

}  // namespace

void CloseOpenGuiScopes() {
  if (Stack().empty()) return;
  Log::Error("A GUI scroll view or window was left open in the GUI pass; closing it");
  // Innermost first, as ImGui requires, with EndChild for children and End for windows. The
  // offsets of scroll views closed here are not written back to their callers.
  while (!Stack().empty()) {
    const Open o = Stack().back();
    Stack().pop_back();
    if (o == Open::Child) {
      if (!Scrolls().empty()) Scrolls().pop_back();
      ImGui::EndChild();
    } else {
      ImGui::End();
    }
  }
}

bool Gui::Available() { return Backend() != nullptr; }

void Gui::Box(Rect r, const std::string& text, const GuiStyle& style) {
  if (!Backend()) return;
  ControlScope scope(r, false);
  // Gives the screen position the draw list needs, whether the control has its own window or sits
  // in another.
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 max(min.x + r.width, min.y + r.height);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(min, max, style.background ? ToU32(*style.background) : IM_COL32(24, 24, 28, 220), 3);
  dl->AddRect(min, max, IM_COL32(90, 90, 100, 255), 3);
  AlignedText(min, max, text, style, 4);
  // Draw list calls take up no layout space. The dummy item does, so a scroll view around the box
  // counts it in its range.
  ImGui::Dummy(ImVec2(r.width, r.height));
}

void Gui::Label(Rect r, const std::string& text, const GuiStyle& style) {
  if (!Backend()) return;
  ControlScope scope(r, false);
  const ImVec2 min = ImGui::GetCursorScreenPos();
  AlignedText(min, ImVec2(min.x + r.width, min.y + r.height), text, style, 0);
  ImGui::Dummy(ImVec2(r.width, r.height));
}

bool Gui::Button(Rect r, const std::string& text, const GuiStyle& style, const std::string& tooltip) {
  if (!Backend()) return false;
  ControlScope scope(r);
  ImGui::PushID(static_cast<int>(ControlId("button", text, r)));
  const ImVec2 min = ImGui::GetCursorScreenPos();
  // True in the frame the mouse is released over the button. The button comes before the drawing
  // because its hovered and held states choose the colour.
  const bool pressed = ImGui::InvisibleButton("##b", ImVec2(std::max(r.width, 1.f), std::max(r.height, 1.f)));
  const ImGuiCol col = ImGui::IsItemActive()    ? ImGuiCol_ButtonActive
                       : ImGui::IsItemHovered() ? ImGuiCol_ButtonHovered
                                                : ImGuiCol_Button;
  const ImVec2 max(min.x + r.width, min.y + r.height);
  // The style's background replaces only the idle colour; hovered and held buttons keep the
  // theme's colours as feedback.
  ImGui::GetWindowDrawList()->AddRectFilled(
      min, max, style.background && col == ImGuiCol_Button ? ToU32(*style.background) : ImGui::GetColorU32(col), 3);
  GuiStyle s = style;
  // Upper-left text is drawn centred on a button; every other alignment is kept.
  if (s.alignment == GuiAlign::UpperLeft) s.alignment = GuiAlign::MiddleCenter;
  AlignedText(min, max, text, s, 4);
  Tooltip(tooltip);
  ImGui::PopID();
  return pressed;
}

bool Gui::Toggle(Rect r, bool value, const std::string& text, GuiImage image, const GuiStyle& style,
                 const std::string& tooltip) {
  // Returning the value unchanged lets a caller assign the result back without losing its state
  // when no frame is open.
  if (!Backend()) return value;
  ControlScope scope(r);
  ImGui::PushID(static_cast<int>(ControlId("toggle", text, r)));
  const bool clicked = ImGui::InvisibleButton("##t", ImVec2(std::max(r.width, 1.f), std::max(r.height, 1.f)));
  // Draws the value passed in; after a click the new state shows once the caller passes it back.
  DrawToggle(value, text, image, style);
  Tooltip(tooltip);
  ImGui::PopID();
  return clicked ? !value : value;
}

Rect Gui::Window(int id, Rect rect, const std::string& title, const std::function<void()>& content,
                 const GuiStyle& style, Rect dragStrip) {
  // The window is placed at the given rectangle in every frame, so a drag only takes effect if the
  // caller keeps the returned rectangle and passes it in next time.
  if (!Backend()) return rect;
  const float titleHeight = FontSize(style) * 1.6f;
  // Without a usable strip the title bar is the handle: at font size 20 it is 32 high and as wide
  // as the window.
  if (dragStrip.width <= 0 || dragStrip.height <= 0) dragStrip = {0, 0, rect.width, titleHeight};
  ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(std::max(rect.width, 1.f), std::max(rect.height, 1.f)), ImGuiCond_Always);
  if (style.background) ImGui::PushStyleColor(ImGuiCol_WindowBg, ToVec4(*style.background));
  const std::string name = "##window" + std::to_string(id);
  ImGui::Begin(name.c_str(), nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                   ImGuiWindowFlags_NoScrollWithMouse);
  // Popped right after Begin, so the colour does not spread to windows opened by the content.
  if (style.background) ImGui::PopStyleColor();
  Stack().push_back(Open::Window);
  Backend()->NoteWindow(rect);

  const ImVec2 origin = ImGui::GetWindowPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(origin, ImVec2(origin.x + rect.width, origin.y + titleHeight),
                    ImGui::GetColorU32(ImGuiCol_TitleBgActive));
  GuiStyle titleStyle = style;
  titleStyle.alignment = GuiAlign::MiddleCenter;
  AlignedText(origin, ImVec2(origin.x + rect.width, origin.y + titleHeight), title, titleStyle, 2);

  const ImGuiIO& io = ImGui::GetIO();
  const Rect strip{rect.x + dragStrip.x, rect.y + dragStrip.y, dragStrip.width, dragStrip.height};
  bool& dragging = Dragging()[id];
  Rect moved = rect;
  // Handled before the click test, so movement counts from the frame after the press. It follows
  // the mouse button and not the hover state, so a fast pointer cannot slip off the window and end
  // the drag.
  if (dragging) {
    if (ImGui::IsMouseDown(0)) {
      moved.x += io.MouseDelta.x;
      moved.y += io.MouseDelta.y;
    } else {
      dragging = false;
    }
  }
  // The hover test leaves clicks to a window lying on top, and the intersection ignores any part
  // of the strip outside this window.
  if (ImGui::IsMouseClicked(0) && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
      strip.Intersect(rect).Contains({io.MousePos.x, io.MousePos.y}))
    dragging = true;

  // The title was only painted, which does not move the cursor, so the content's start is set
  // below it by hand.
  ImGui::SetCursorPos(ImVec2(ImGui::GetStyle().WindowPadding.x, titleHeight + ImGui::GetStyle().WindowPadding.y));
  // Counts this window too, so anything above this depth was opened by the content. Only scroll
  // views can remain there: nested windows close themselves, and controls inside a window open
  // none of their own.
  const std::size_t depth = Stack().size();
  try {
    // Lives inside the try block, so the outer font is back before the window ends, even when the
    // content throws.
    FontScope font(FontSize(style));
    if (content) content();
  } catch (const std::exception& e) {
    Log::Exception(std::string("GUI window '") + title + "' failed: " + e.what());
  } catch (...) {
    Log::Exception("GUI window '" + title + "' failed");
  }
  // Scroll views the content left open are closed here.
  while (Stack().size() > depth) EndScrollView();
  Stack().pop_back();
  ImGui::End();
  return moved;
}

void Gui::BeginScrollView(Rect r, Vec2& scroll) {
  if (!Backend()) return;
  if (!InsideWindow()) {
    // A scroll view on its own gets a plain window to live in, closed by EndScrollView.
    ImGui::SetNextWindowPos(ImVec2(r.x, r.y), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(std::max(r.width, 1.f), std::max(r.height, 1.f)), ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const std::string name = "##gui" + std::to_string(Backend()->NextControlIndex());
    ImGui::Begin(name.c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar();
    Backend()->NoteWindow(r);
    // Lying directly under the child, this entry tells EndScrollView to close the surrounding
    // window as well.
    Stack().push_back(Open::ControlWindow);
    ImGui::SetCursorPos(ImVec2(0, 0));
  } else {
    ImGui::SetCursorPos(ImVec2(r.x, r.y));
  }
  BeginChildScroll("##scrollview", ImVec2(std::max(r.width, 1.f), std::max(r.height, 1.f)), scroll);
}

void Gui::BeginScrollView(Vec2& scroll, Vec2 size) {
  // Outside a window nothing is opened, and the matching EndScrollView then finds no child on the
  // stack and returns too.
  if (!Backend() || !InsideWindow()) return;
  BeginChildScroll("##flowscroll", ImVec2(size.x, size.y), scroll);
}

// Belongs to the scroll view ended most recently, so read it before another one ends; an outer
// view overwrites the value of an inner one. It is 0 when the content fits.
static float& LastMaxY() {
  static float maxY = 0;
  return maxY;
}

float Gui::LastScrollMaxY() { return LastMaxY(); }

void Gui::EndScrollView() {
  // An unmatched call is ignored, so it cannot close the window around it.
  if (!Backend() || Stack().empty() || Stack().back() != Open::Child) return;
  // Offsets, id and range all refer to the current ImGui window, so they must be read before
  // EndChild. ImGui applies a requested offset at the child's next Begin, so the frame of a jump
  // still reports the old one.
  const Vec2 now{ImGui::GetScrollX(), ImGui::GetScrollY()};
  ReportedScroll()[ImGui::GetID("##scroll")] = now;
  LastMaxY() = ImGui::GetScrollMaxY();
  if (!Scrolls().empty()) {
    if (Scrolls().back().target) *Scrolls().back().target = now;
    Scrolls().pop_back();
  }
  Stack().pop_back();
  ImGui::EndChild();
  if (!Stack().empty() && Stack().back() == Open::ControlWindow) {
    Stack().pop_back();
    ImGui::End();
  }
}

void Gui::FlowLabel(const std::string& text, const GuiStyle& style) {
  if (!Backend() || !InsideWindow()) return;
  FontScope font(FontSize(style));
  ImGui::PushStyleColor(ImGuiCol_Text, ToVec4(style.textColor));
  // Position 0 wraps at the right edge of the window's content area.
  if (style.wordWrap) ImGui::PushTextWrapPos(0);
  ImGui::TextUnformatted(text.c_str());
  if (style.wordWrap) ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

bool Gui::FlowButton(const std::string& text, Vec2 size, const GuiStyle& style, const std::string& tooltip) {
  if (!Backend() || !InsideWindow()) return false;
  FontScope font(FontSize(style));
  ImGui::PushStyleColor(ImGuiCol_Text, ToVec4(style.textColor));
  // A size of 0 on an axis fits the label. The label is also the ImGui id, so equal labels in one
  // window need different "##" suffixes.
  const bool pressed = ImGui::Button(text.c_str(), ImVec2(size.x, size.y));
  ImGui::PopStyleColor();
  Tooltip(tooltip);
  return pressed;
}

bool Gui::FlowToggle(bool value, const std::string& text, GuiImage image, Vec2 size, const GuiStyle& style,
                     const std::string& tooltip) {
  if (!Backend() || !InsideWindow()) return value;
  const float fs = FontSize(style);
  // Missing sizes come from the font: size 20 gives a height of 28 and a width of 36.4 plus the
  // text. The box takes 24 and the gap 6, which leaves 6.4 to spare.
  if (size.y <= 0) size.y = fs * 1.4f;
  if (size.x <= 0) {
    // The font is pushed only for measuring, since CalcTextSize uses the current font while
    // DrawToggle takes its size from the style.
    FontScope font(fs);
    size.x = size.y * 1.3f + ImGui::CalcTextSize(text.c_str()).x;
  }
  ImGui::PushID(text.c_str());
  const bool clicked = ImGui::InvisibleButton("##ft", ImVec2(size.x, size.y));
  DrawToggle(value, text, image, style);
  Tooltip(tooltip);
  ImGui::PopID();
  return clicked ? !value : value;
}

void Gui::SameLine(float spacing) {
  // The 0 places the next item right after the previous one; a negative spacing selects ImGui's
  // own item spacing.
  if (Backend() && InsideWindow()) ImGui::SameLine(0, spacing);
}

Vec2 Gui::ContentRegionAvailable() {
  if (!Backend()) return {};
  const ImVec2 a = ImGui::GetContentRegionAvail();
  return {a.x, a.y};
}

GuiImage Gui::LoadImage(const std::string& resourcePath) {
  auto bytes = Resources::LoadBytes(resourcePath);
  if (!bytes) {
    Log::Warning("GUI image not found: " + resourcePath);
    return {};
  }
  // The bytes are moved because they are not needed here again. An image that could not be read
  // tests false, and a toggle given one draws its plain box.
  GuiImage image = GuiImages::Add(std::move(*bytes));
  if (!image) Log::Warning("GUI image could not be read: " + resourcePath);
  return image;
}

// Logs nothing here, so the caller has to test the result.
GuiImage Gui::LoadImageFromBytes(const std::vector<unsigned char>& bytes) { return GuiImages::Add(bytes); }

bool Gui::IsOver(Vec2 p) {
  // Asks for the backend without the in-frame test, so the question can also be put between GUI
  // passes; without a backend the answer is false.
  GuiBackend* b = GuiBackend::Current();
  return b && b->IsOver(p.x, p.y);
}

}  // namespace engine
