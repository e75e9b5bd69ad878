#include "engine/ui/ui_tree.h"

#include <algorithm>
#include <climits>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/scene_runtime.h"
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

// The components the layout pass works on, in tree order, from the active part of the tree.
// Which components exist and which nodes are active changes far less often than once a frame,
// so the list is kept until the tree's structure changes; enabled flags are read as it runs.
struct LayoutStep {
  Component* component;
  Roles is;
};

void CollectLayout(Node& n, std::vector<LayoutStep>& out) {
  if (!Visible(n)) return;
  for (const auto& c : n.components()) {
    const Roles& is = RolesOf(*c);
    if (is.root || is.widget || is.anchor) out.push_back({c.get(), is});
  }
  for (const auto& child : n.children()) CollectLayout(*child, out);
}

// Whether the tree's shape (or the scenes drawn) changed since `shape` was last stamped.
struct Shape {
  long generation = -1;
  const Scene *active = nullptr, *persistent = nullptr;
  bool Changed() {
    const Shape now{SceneRuntime::StructureGeneration(), SceneManager::ActiveScene(), SceneManager::PersistentScene()};
    const bool changed = now.generation != generation || now.active != active || now.persistent != persistent;
    *this = now;
    return changed;
  }
};

const std::vector<LayoutStep>& LayoutPlan() {
  static std::vector<LayoutStep> plan;
  static Shape shape;
  if (shape.Changed()) {
    plan.clear();
    ForEachRoot([](Node& n) { CollectLayout(n, plan); });
  }
  return plan;
}

void Layout(const LayoutStep& step) {
  Component* c = step.component;
  if (!c->enabled() || c->isDestroyed()) return;
  if (step.is.root) static_cast<UiRoot*>(c)->LayoutPass();
  if (step.is.widget) {
    auto* w = static_cast<Widget*>(c);
    if (w->aspectMode != AspectMode::Free) w->ApplyAspect();
  }
  if (step.is.anchor) static_cast<Anchor*>(c)->LayoutPass();
  if (step.is.label) {
    auto* label = static_cast<Label*>(c);
    if (label->autoSize) {
      const Vec2 size = label->PrintedSize();
      label->SetSize(size.x, size.y);
    }
  }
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

// The visible nodes in drawing order with the components that draw or shape drawing (panels,
// widgets, scroll views), kept until the tree's shape changes like the layout plan.
struct DrawPlan {
  struct Entry {
    int parent;                // index of the parent's entry; -1 for a root
    std::size_t first, count;  // its components in `parts`
  };
  struct Part {
    Component* component;
    Roles is;
  };
  std::vector<Entry> entries;
  std::vector<Part> parts;
  // Per frame, per entry: the alpha and clip its widgets and children get.
  std::vector<float> alpha;
  std::vector<ClipState> inner;
};

void CollectDraw(Node& n, int parent, DrawPlan& plan) {
  if (!Visible(n)) return;
  const int index = static_cast<int>(plan.entries.size());
  plan.entries.push_back({parent, plan.parts.size(), 0});
  for (const auto& c : n.components()) {
    const Roles& is = RolesOf(*c);
    if (is.panel || is.widget || is.scroll) plan.parts.push_back({c.get(), is});
  }
  plan.entries[index].count = plan.parts.size() - plan.entries[index].first;
  for (const auto& child : n.children()) CollectDraw(*child, index, plan);
}

DrawPlan& CurrentDrawPlan() {
  static DrawPlan plan;
  static Shape shape;
  if (shape.Changed()) {
    plan.entries.clear();
    plan.parts.clear();
    ForEachRoot([](Node& n) { CollectDraw(n, -1, plan); });
  }
  return plan;
}

void CollectItems(DrawPlan& plan, std::vector<UiDrawItem>& out) {
  plan.alpha.resize(plan.entries.size());
  plan.inner.resize(plan.entries.size());
  for (std::size_t i = 0; i < plan.entries.size(); ++i) {
    const DrawPlan::Entry& e = plan.entries[i];
    float alpha = e.parent < 0 ? 1.f : plan.alpha[e.parent];
    const ClipState clip = e.parent < 0 ? ClipState{} : plan.inner[e.parent];
    const ScrollView* scroll = nullptr;
    for (std::size_t k = e.first; k < e.first + e.count; ++k) {
      const DrawPlan::Part& p = plan.parts[k];
      if (p.component->isDestroyed()) continue;
      if (p.is.panel && p.component->enabled()) alpha *= static_cast<const Panel*>(p.component)->alpha;
      if (p.is.scroll && !scroll) scroll = static_cast<const ScrollView*>(p.component);
    }
    for (std::size_t k = e.first; k < e.first + e.count; ++k) {
      const DrawPlan::Part& p = plan.parts[k];
      if (!p.is.widget) continue;
      auto* w = static_cast<Widget*>(p.component);
      if (!w->enabled() || w->isDestroyed() || w->Kind() == WidgetKind::Frame) continue;
      const float a = alpha * w->alpha * w->color.a;
      if (a <= 0.001f) continue;
      out.push_back({w, a, clip.clipped, clip.clip});
    }
    plan.alpha[i] = alpha;
    if (scroll && scroll->enabled() && scroll->clipContent) {
      const Rect view = scroll->WorldViewRect();
      plan.inner[i] = {true, clip.clipped ? clip.clip.Intersect(view) : view};
    } else {
      plan.inner[i] = clip;
    }
  }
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
  // Layout changes sizes and positions, never the tree's shape; components are destroyed only
  // at the end of the frame, so the plan's pointers hold for the whole pass.
  for (const LayoutStep& step : LayoutPlan()) Layout(step);
}

void UiTree::CollectDrawItems(std::vector<UiDrawItem>& out) {
  out.clear();
  CollectItems(CurrentDrawPlan(), out);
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
