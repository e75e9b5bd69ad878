#include "console/panel_settings.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "console/pad_creator.h"
#include "console/panel_slide.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/rect.h"
#include "engine/ui/tween_position.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/widget.h"

namespace console {
namespace {

void CollectWidgets(engine::Node& node, std::vector<engine::Widget*>& widgets) {
  if (auto* widget = node.GetComponent<engine::Widget>()) widgets.push_back(widget);
  for (const auto& child : node.children()) CollectWidgets(*child, widgets);
}

}  // namespace

void PanelSettings::Awake() {
  Layout();
  Invoke([this] { Layout(); }, kRelayoutDelay);
  resized_ = engine::UiCanvas::resized.Subscribe([this] { Layout(); });
}

void PanelSettings::OnDestroy() { resized_.Reset(); }

// The crossfader and its caption, in the parent's space; empty when the scene has none.
engine::Rect PanelSettings::KeepClearRect() const {
  engine::Rect area;
  bool any = false;
  for (const char* name : kKeepClear) {
    engine::Node* keep = engine::Node::Find(name);
    if (!keep) continue;
    std::vector<engine::Widget*> widgets;
    CollectWidgets(*keep, widgets);
    for (engine::Widget* widget : widgets) {
      const engine::Rect world = widget->WorldRect();
      engine::Rect local = world;
      if (engine::Node* parent = node().parent()) {
        const engine::Vec2 a = parent->WorldToLocal({world.x, world.y});
        const engine::Vec2 b = parent->WorldToLocal({world.xMax(), world.yMax()});
        local = engine::Rect::FromEdges(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
      }
      area = any ? area.Union(local) : local;
      any = true;
    }
  }
  return any ? area : engine::Rect{};
}

// An open pad row lies along the screen's bottom edge when the crossfader stays clear of it there
// (a screen taller than the background has that room), else just above the crossfader.
float PanelSettings::OpenPadRowY(int backgroundHeight, int screenHeight) const {
  const engine::Rect keep = KeepClearRect();
  if (keep.Empty()) return static_cast<float>(height_ / 2 - backgroundHeight / 2);
  const int bottom = -screenHeight / 2;
  if (bottom + height_ + kKeepClearGap <= keep.y) return static_cast<float>(bottom + height_ / 2);
  return std::round(keep.yMax() + kKeepClearGap + height_ / 2.0f);
}

void PanelSettings::Layout() {
  if (!bg) bg = engine::Node::Find("MainBackground");
  const BackgroundSize background = BackgroundSizeOf(bg);
  const int bW = background.width, bH = background.height;
  if (!background.found)
    engine::Log::Warning("PanelSettings: no \"MainBackground\" sprite; " + nodeName() +
                         " laid out for the design size");

  // A closed panel waits just outside the screen. On a window shape other than the background's
  // the screen reaches past the background, and "outside the background" would still be seen.
  const int sW = std::max(bW, static_cast<int>(std::ceil(engine::UiCanvas::Size().x)));
  const int sH = std::max(bH, static_cast<int>(std::ceil(engine::UiCanvas::Size().y)));
  const std::string& name = nodeName();
  if (name == "Pads1" || name == "Pads2" || name == "Pads3") {
    height_ = bH / 5;
    width_ = bW * 9 / 10;
    closed_ = {0, static_cast<float>(-sH / 2 - height_ / 2)};
    open_ = {0, OpenPadRowY(bH, sH)};
  } else if (name == "RightEffects" || name == "LeftEffects") {
    height_ = bH * 3 / 4;
    width_ = bW / 3;
    const bool right = name == "RightEffects";
    closed_ = {static_cast<float>(right ? sW / 2 + width_ / 2 + 5 : -sW / 2 - width_ / 2 - 5), 0};
    open_ = {static_cast<float>(right ? bW / 2 - width_ / 2 : width_ / 2 - bW / 2), 0};
  } else {
    engine::Log::Warning("PanelSettings: no layout for a panel named " + name);
    return;
  }

  if (auto* widget = GetComponent<engine::Widget>())
    widget->SetSize(static_cast<float>(width_), static_cast<float>(height_));
  // A panel opened before the second layout stays where its slide has taken it.
  SetPanelSlide(*this, closed_, open_);

  if (!laidOut_) {
    laidOut_ = true;
    if (auto* creator = GetComponent<PadCreator>()) creator->PadCreation();
  }
}

}  // namespace console
