// Every shipped language on the console, its settings panel, the help tour's steps and the
// consent window, each in a 4:3, a 16:9 and a wider window: no label's text is wider or taller
// than its box (a label would otherwise shrink it or run over its neighbours), none is cut short
// to fit, and no label's drawn text runs onto another label's text or onto a control a person
// could touch there. Each language is built once and each screen drawn once per window shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/scenes/console_scene.h"
#include "console_start.h"
#include "engine/audio/audio_system.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/store/settings_store.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/circle_collider.h"
#include "engine/ui/collider.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/label.h"
#include "engine/ui/localization.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_tree.h"
#include "native/consent_window.h"
#include "native/overlay_pieces.h"
#include "shell/back_button.h"
#include "support/ui_world.h"

namespace {

namespace fs = std::filesystem;
using engine::Node;

// Labels on screen whose text does not fit their rectangle, or had to be cut short to fit it,
// one line each.
void CollectOverflows(const Node& node, const std::string& screen, std::vector<std::string>& out) {
  if (!node.activeInHierarchy()) return;
  if (const auto* label = node.GetComponent<engine::Label>();
      label && !label->autoSize && !label->text.empty() && label->FinalAlpha() > 0.01f) {
    const engine::Vec2 size = label->PrintedSize();
    const engine::Rect box = label->LocalRect();
    const std::string ellipsis = "\xE2\x80\xA6";
    const bool cut =
        label->DisplayedText().find(ellipsis) != std::string::npos && label->text.find(ellipsis) == std::string::npos;
    if (box.width > 0 && box.height > 0 && (cut || size.x > box.width + 0.5f || size.y > box.height + 0.5f)) {
      std::ostringstream line;
      line << screen << " " << node.name << (cut ? " cut" : "") << ": \"" << label->text << "\" " << size.x << " x "
           << size.y << " in " << box.width << " x " << box.height;
      out.push_back(line.str());
    }
  }
  for (const auto& child : node.children()) CollectOverflows(*child, screen, out);
}

// True when `node` is `ancestor` or lies below it.
bool IsWithin(const Node* node, const Node& ancestor) {
  for (; node; node = node->parent())
    if (node == &ancestor) return true;
  return false;
}

// Where the label's text is drawn, in UI pixels: its printed size placed in its rectangle as
// the renderer places it (by alignment, centred vertically).
engine::Rect TextRect(const engine::Label& label) {
  const engine::Rect box = label.LocalRect();
  engine::Vec2 size = label.PrintedSize();
  if (!label.autoSize && box.width > 0 && box.height > 0) {
    const float fit = std::min({1.f, box.width / size.x, box.height / size.y});
    size = size * fit;
  }
  float x = box.x;
  if (label.alignment == engine::TextAlignment::Center) x = box.x + (box.width - size.x) / 2;
  if (label.alignment == engine::TextAlignment::Right) x = box.xMax() - size.x;
  const float y = box.y + (box.height - size.y) / 2;
  const Node& n = label.node();
  const engine::Vec2 a = n.LocalToWorld({x, y}), b = n.LocalToWorld({x + size.x, y + size.y});
  return engine::Rect::FromEdges(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

// The bounds of a hit area, in UI pixels.
engine::Rect HitRect(const engine::Collider& collider) {
  const engine::Vec2 c = collider.WorldCenter();
  const engine::Vec2 scale = collider.node().WorldScale();
  engine::Vec2 half{0, 0};
  if (const auto* box = dynamic_cast<const engine::BoxCollider*>(&collider)) {
    const engine::Vec2 s = box->EffectiveSize();
    half = {std::fabs(s.x * scale.x) / 2, std::fabs(s.y * scale.y) / 2};
  } else if (const auto* circle = dynamic_cast<const engine::CircleCollider*>(&collider)) {
    half = {std::fabs(circle->radius * scale.x), std::fabs(circle->radius * scale.y)};
  }
  return {c.x - half.x, c.y - half.y, half.x * 2, half.y * 2};
}

// A piece of the screen: a label's drawn text or a control's hit area, with the place in the
// drawing order of what is drawn for it (-1: nothing).
struct Piece {
  const Node* node;
  engine::Rect rect;
  bool control;
  long drawn;
  long backing = -1;  // for a label on a window or bubble of its own: where that is drawn
};

// Windows, panels, backdrops and the closer behind open panels are hit areas far larger than a
// caption: a label lies on them or under them, it does not run onto them.
bool IsBackground(const Piece& area, const Piece& label) {
  return area.rect.width * area.rect.height > 4 * label.rect.width * label.rect.height;
}

// Labels whose drawn text runs onto another label's text or onto a control that is not their
// own (a button's caption lies on its button), one line each. Labels that a window or panel
// drawn above them covers are hidden, not in the way; controls count when a press at their
// centre reaches them.
void CollectOverlaps(const std::string& screen, std::vector<std::string>& out) {
  engine::UiTree::ApplyLayout();
  const engine::Rect window = engine::UiCanvas::RootRect();
  std::vector<engine::UiDrawItem> drawn;
  engine::UiTree::CollectDrawItems(drawn);
  std::vector<Piece> labels, controls;
  std::unordered_map<const Node*, long> drawOrder;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const engine::UiDrawItem& item = drawn[i];
    drawOrder[&item.widget->node()] = static_cast<long>(i);
    const auto* label = dynamic_cast<const engine::Label*>(item.widget);
    if (!label || label->text.empty() || item.alpha <= 0.01f || label->PrintedSize().x <= 0) continue;
    engine::Rect text = TextRect(*label).Intersect(window);
    if (item.clipped) text = text.Intersect(item.clip);
    if (!text.Empty()) labels.push_back({&label->node(), text, false, static_cast<long>(i)});
  }
  // A label drawn on a sprite of a node above it that holds all its text and takes no touches (a
  // bubble, a toast) is that bubble's text: what the bubble covers is the bubble's own layout. A
  // button's artwork is no such backing: its caption must keep clear of other controls.
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const auto* sprite = dynamic_cast<const engine::Sprite*>(drawn[i].widget);
    if (!sprite || drawn[i].alpha <= 0.01f || sprite->node().GetComponent<engine::Collider>()) continue;
    const engine::Rect back = sprite->WorldRect();
    for (Piece& label : labels)
      if (static_cast<long>(i) < label.drawn && label.node != &sprite->node() && IsWithin(label.node, sprite->node()) &&
          back.Intersect(label.rect) == label.rect)
        label.backing = std::max(label.backing, static_cast<long>(i));
  }
  std::vector<engine::UiHitItem> hits;
  engine::UiTree::CollectHitItems(hits);
  for (const engine::UiHitItem& item : hits) {
    if (!item.collider->isActiveAndEnabled()) continue;
    engine::Rect area = HitRect(*item.collider).Intersect(window);
    if (item.clipped) area = area.Intersect(item.clip);
    if (area.Empty()) continue;
    // What a press there reaches, as the pointer's hit test finds it (topmost first).
    const engine::Vec2 at = area.Center();
    const engine::Collider* top = nullptr;
    for (const engine::UiHitItem& h : hits)
      if ((!h.clipped || h.clip.Contains(at)) && h.collider->Contains(at)) {
        top = h.collider;
        break;
      }
    const Node& node = item.collider->node();
    if (!top || !IsWithin(&top->node(), node)) continue;
    const auto order = drawOrder.find(&node);
    controls.push_back({&node, area, true, order == drawOrder.end() ? -1 : order->second});
  }
  auto related = [](const Piece& a, const Piece& b) { return IsWithin(a.node, *b.node) || IsWithin(b.node, *a.node); };
  std::vector<const Piece*> shown;
  for (const Piece& label : labels) {
    const bool covered = std::any_of(controls.begin(), controls.end(), [&](const Piece& area) {
      return area.drawn > label.drawn && !related(area, label) && !area.rect.Intersect(label.rect).Empty() &&
             IsBackground(area, label);
    });
    if (!covered) shown.push_back(&label);
  }
  auto report = [&](const Piece& text, const Piece& other, const engine::Rect& both) {
    std::ostringstream line;
    line << screen << " " << text.node->name << " \"" << text.node->GetComponent<engine::Label>()->text
         << "\" runs onto " << (other.control ? "control " : "label ") << other.node->Path() << " by " << both.width
         << " x " << both.height;
    out.push_back(line.str());
  };
  // A pixel's touch is rounding; more is an overlap.
  auto overlap = [](const engine::Rect& both) { return both.width > 1 && both.height > 1; };
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const Piece& text = *shown[i];
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const Piece& other = *shown[j];
      const engine::Rect both = text.rect.Intersect(other.rect);
      if (other.drawn < text.backing || text.drawn < other.backing) continue;
      if (!related(text, other) && overlap(both)) report(text, other, both);
    }
    for (const Piece& area : controls) {
      const engine::Rect both = text.rect.Intersect(area.rect);
      if (related(text, area) || !overlap(both) || area.drawn < text.backing) continue;
      if (both == text.rect && IsBackground(area, text)) continue;  // it lies on a panel
      report(text, area, both);
    }
  }
}

TEST(TextFitSweep, NoLabelInAnyLanguageIsWiderThanItsBox) {
  const fs::path tables = fs::path(TWINDECK_SOURCE_DIR) / "resources" / "Localization";
  std::vector<std::string> codes;
  for (const auto& entry : fs::directory_iterator(tables)) codes.push_back(entry.path().stem().string());
  std::sort(codes.begin(), codes.end());
  struct ResetCanvas {
    ~ResetCanvas() { engine::UiCanvas::Reset(); }
  } resetCanvas;
  // 4:3, 16:9 and a cinema-wide window.
  const std::pair<int, int> shapes[] = {{1024, 768}, {1280, 720}, {2560, 1080}};
  std::vector<std::string> overflows, overlaps;
  for (const std::string& code : codes) {
    testing_support::TempArtwork data;
    fs::create_directory_symlink(tables, fs::path(data.path()) / "Localization");
    engine::SettingsStore::DeleteAll();
    shell::BackButton::Forget();
    testing_support::UiWorld world(testing_support::World::HeadlessOptions(1.0 / 8));
    engine::Localization::SetLanguage(code);
    testing_support::StartConsole(world);
    world.StepSeconds(7);  // past the first toasts
    // Each screen in each window shape, one frame apiece.
    auto sweep = [&](const std::string& screen, const Node* only = nullptr) {
      for (const auto& [width, height] : shapes) {
        engine::UiCanvas::SetWindowSize(width, height);
        world.Step();
        const std::string where = code + " " + std::to_string(width) + "x" + std::to_string(height) + " " + screen;
        if (only) {
          CollectOverflows(*only, where, overflows);
        } else {
          for (Node* root : engine::SceneManager::ActiveScene()->RootNodes()) CollectOverflows(*root, where, overflows);
        }
        CollectOverlaps(where, overlaps);
      }
    };
    sweep("console");
    world.Tap(*Node::Find("SettingsBtn"));
    world.StepSeconds(0.5);
    sweep("settings");
    world.Tap(*Node::Find("SettingsBtn"));
    world.StepSeconds(0.5);
    world.Tap(*Node::Find("InfoBtn"));
    for (int step = 1; step <= 3; ++step) {
      world.StepSeconds(step == 1 ? 1 : 3);
      sweep("tour " + std::to_string(step));
    }
    // The consent window as the desktop service opens it, with its own texts.
    engine::Node& host = Node::Create("Host");
    auto& consent = native::OpenWindow<native::ConsentWindow>(host, "ConsentWindow", [](native::ConsentWindow& w) {
      w.title = engine::Localization::Get("consent.title", "Privacy and terms");
      w.text = engine::Localization::Get("consent.baseText", "");
    });
    world.Step(2);
    sweep("consent", &consent.node());
    engine::SceneManager::UnloadAll();
    shell::BackButton::Forget();
    engine::Localization::Reset();
  }
  std::string all;
  for (const std::string& line : overflows) all += line + "\n";
  EXPECT_TRUE(overflows.empty()) << all;
  all.clear();
  for (const std::string& line : overlaps) all += line + "\n";
  EXPECT_TRUE(overlaps.empty()) << all;
}

}  // namespace
