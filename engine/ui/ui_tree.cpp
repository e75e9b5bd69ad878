#include "engine/ui/ui_tree.h"

#include <algorithm>
#include <climits>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/ui/anchor.h"
#include "engine/ui/collider.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/widget.h"

namespace engine {
namespace {

template <typename F>
void ForEachRoot(F&& f) {
  for (Scene* s : {SceneManager::ActiveScene(), SceneManager::PersistentScene()}) {
    if (!s) continue;
    for (Node* n : s->RootNodes()) f(*n);
  }
}

bool Visible(const Node& n) { return n.activeSelf() && !n.isDestroyed(); }

// What a component is to the UI passes. Every component of every node is looked at several
// times a frame, so the answer is worked out once per type: a failed dynamic_cast walks the
// type's bases comparing type names.
struct Roles {
  bool root, widget, label, anchor, panel, scroll, collider;
};

const Roles& RolesOf(const Component& c) {
  static std::unordered_map<const std::type_info*, Roles> known;
  const std::type_info* type = &typeid(c);
  auto it = known.find(type);
  if (it == known.end()) {
    const Roles r{dynamic_cast<const UiRoot*>(&c) != nullptr,  dynamic_cast<const Widget*>(&c) != nullptr,
                  dynamic_cast<const Label*>(&c) != nullptr,   dynamic_cast<const Anchor*>(&c) != nullptr,
                  dynamic_cast<const Panel*>(&c) != nullptr,   dynamic_cast<const ScrollView*>(&c) != nullptr,
                  dynamic_cast<const Collider*>(&c) != nullptr};
    it = known.emplace(type, r).first;
  }
  return it->second;
}

void LayoutNode(Node& n) {
  if (!Visible(n)) return;
  for (const auto& c : n.components()) {
    if (!c->enabled() || c->isDestroyed()) continue;
    const Roles& is = RolesOf(*c);
    if (is.root) static_cast<UiRoot*>(c.get())->LayoutPass();
    if (is.widget) {
      auto* w = static_cast<Widget*>(c.get());
      if (w->aspectMode != AspectMode::Free) w->ApplyAspect();
    }
    if (is.anchor) static_cast<Anchor*>(c.get())->LayoutPass();
    if (is.label) {
      auto* label = static_cast<Label*>(c.get());
      if (label->autoSize) {
        const Vec2 size = label->PrintedSize();
        label->SetSize(size.x, size.y);
      }
    }
  }
  for (const auto& child : n.children()) LayoutNode(*child);
}

struct ClipState {
  bool clipped = false;
  Rect clip;
};

ClipState ChildClip(const Node& n, ClipState parent) {
  const ScrollView* sv = nullptr;
  for (const auto& c : n.components())
    if (!c->isDestroyed() && RolesOf(*c).scroll) {
      sv = static_cast<const ScrollView*>(c.get());
      break;
    }
  if (!sv || !sv->enabled() || !sv->clipContent) return parent;
  const Rect view = sv->WorldViewRect();
  return {true, parent.clipped ? parent.clip.Intersect(view) : view};
}

void DrawNode(Node& n, float alpha, ClipState clip, std::vector<UiDrawItem>& out) {
  if (!Visible(n)) return;
  for (const auto& c : n.components())
    if (RolesOf(*c).panel && c->enabled() && !c->isDestroyed()) alpha *= static_cast<const Panel*>(c.get())->alpha;
  for (const auto& c : n.components()) {
    if (!RolesOf(*c).widget) continue;
    auto* w = static_cast<Widget*>(c.get());
    if (!w->enabled() || w->isDestroyed() || w->Kind() == WidgetKind::Frame) continue;
    const float a = alpha * w->alpha * w->color.a;
    if (a <= 0.001f) continue;
    out.push_back({w, a, clip.clipped, clip.clip});
  }
  const ClipState inner = ChildClip(n, clip);
  for (const auto& child : n.children()) DrawNode(*child, alpha, inner, out);
}

// Returns the highest widget depth in the subtree (INT_MIN when there is none).
int HitNode(Node& n, ClipState clip, long& order, std::vector<UiHitItem>& out) {
  if (!Visible(n)) return INT_MIN;
  const long myOrder = order++;
  int own = INT_MIN;
  for (const auto& c : n.components())
    if (RolesOf(*c).widget && c->enabled() && !c->isDestroyed())
      own = std::max(own, static_cast<const Widget*>(c.get())->depth);
  const std::size_t first = out.size();
  for (const auto& c : n.components()) {
    if (!RolesOf(*c).collider || !c->enabled() || c->isDestroyed()) continue;
    out.push_back({static_cast<Collider*>(c.get()), 0, myOrder, clip.clipped, clip.clip});
  }
  const std::size_t last = out.size();
  const ClipState inner = ChildClip(n, clip);
  int below = INT_MIN;
  for (const auto& child : n.children()) below = std::max(below, HitNode(*child, inner, order, out));
  const int depth = own != INT_MIN ? own : (below != INT_MIN ? below : 0);
  for (std::size_t i = first; i < last; ++i) out[i].depth = depth;
  return std::max(own, below);
}

}  // namespace

void UiTree::ApplyLayout() {
  ForEachRoot([](Node& n) { LayoutNode(n); });
}

void UiTree::CollectDrawItems(std::vector<UiDrawItem>& out) {
  out.clear();
  ForEachRoot([&](Node& n) { DrawNode(n, 1.f, {}, out); });
  std::stable_sort(out.begin(), out.end(),
                   [](const UiDrawItem& a, const UiDrawItem& b) { return a.widget->depth < b.widget->depth; });
}

void UiTree::CollectHitItems(std::vector<UiHitItem>& out) {
  out.clear();
  long order = 0;
  ForEachRoot([&](Node& n) { HitNode(n, {}, order, out); });
  std::sort(out.begin(), out.end(), [](const UiHitItem& a, const UiHitItem& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.order > b.order;
  });
}

Collider* UiTree::HitTest(Vec2 p) {
  std::vector<UiHitItem> items;
  CollectHitItems(items);
  for (const UiHitItem& h : items) {
    if (h.clipped && !h.clip.Contains(p)) continue;
    if (h.collider->Contains(p)) return h.collider;
  }
  return nullptr;
}

}  // namespace engine
