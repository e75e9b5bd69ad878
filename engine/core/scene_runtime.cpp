/*
 * Drives component life cycles, timers and routines over the node tree. The per-frame component
 * passes walk a shared snapshot of the active components, while builds postpone waking and
 * destruction is queued until FlushDestroyed. Hooks can change the tree or the lists in the middle
 * of a pass, so entries are first flagged as cancelled, stopped or destroyed and removed later.
 * One state object behind S() holds all of this.
 */
#include "engine/core/scene_runtime.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {
namespace {

struct Timer {
  std::uint64_t id;
  Component* owner;
  std::function<void()> call;
  double due;
  double repeat;  // < 0: once
  bool cancelled = false;
};

struct RoutineEntry {
  std::uint64_t id;
  Component* owner;
  Routine::Handle handle;
  // Only a mark: a routine may stop itself while it runs, and its frame must not be destroyed
  // before it has suspended.
  bool stopped = false;
};

struct RuntimeState {
  int buildDepth = 0;
  Scene* buildingScene = nullptr;
  std::vector<Component*> pendingAwake;
  // Lets IsAlive test a pointer by its address, without reading a node that may already be freed.
  std::unordered_set<const Node*> liveNodes;
  std::vector<Node*> destroyNodes;
  std::vector<Component*> destroyComponents;
  std::vector<Timer> timers;
  std::vector<RoutineEntry> routines;
  std::uint64_t nextId = 1;
  std::shared_ptr<const std::vector<Component*>> snapshot;
  long structureGeneration = 0;
};

RuntimeState& S() {
  static RuntimeState state;
  return state;
}

// A hook that throws is logged and does not stop the frame.
template <typename F>
void Guarded(Component& c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Exception(std::string(hook) + " of a component on '" + c.nodeName() + "' failed: " + e.what());
  } catch (...) {
    Log::Exception(std::string(hook) + " of a component on '" + c.nodeName() + "' failed");
  }
}

}  // namespace

// Each flag is set before its hook runs, so a nested Wake for the same component doesn't call the
// hook twice. A component woken again after Deactivate gets OnEnable without a second Awake.
void SceneRuntime::Wake(Component& c) {
  if (c.isDestroyed()) return;
  if (!c.awoken_) {
    c.awoken_ = true;
    Guarded(c, "Awake", [&] { c.Awake(); });
  }
  if (c.enabled() && !c.enabledCalled_ && !c.isDestroyed()) {
    c.enabledCalled_ = true;
    Guarded(c, "OnEnable", [&] { c.OnEnable(); });
  }
}

namespace {

// Parents come before children, and an inactive or destroyed node hides its whole subtree.
void CollectActive(const Node& node, std::vector<Component*>& out) {
  if (!node.activeSelf() || node.isDestroyed()) return;
  for (auto& c : node.components()) out.push_back(c.get());
  for (auto& child : node.children()) CollectActive(*child, out);
}

void CollectAll(const Node& node, std::vector<Component*>& out) {
  for (auto& c : node.components()) out.push_back(c.get());
  for (auto& child : node.children()) CollectAll(*child, out);
}

void SweepRoutines() {
  auto& r = S().routines;
  for (auto& e : r)
    if (e.stopped && e.handle) {
      e.handle.destroy();
      e.handle = {};
    }
  std::erase_if(r, [](const RoutineEntry& e) { return e.stopped; });
}

void SweepTimers() {
  std::erase_if(S().timers, [](const Timer& t) { return t.cancelled; });
}

}  // namespace

void SceneRuntime::BeginBuild() { ++S().buildDepth; }

void SceneRuntime::EndBuild() {
  auto& s = S();
  // Only the outermost build wakes anything: with two builds open, the first EndBuild takes the
  // depth to 1 and returns.
  if (--s.buildDepth > 0) return;
  s.buildDepth = 0;
  // Taken out of the state first. A component attached by an Awake below doesn't join this list;
  // OnComponentAttached handles it directly, since no build is open now.
  auto pending = std::move(s.pendingAwake);
  s.pendingAwake.clear();
  for (Component* c : pending)
    if (c->node_ && c->node_->activeInHierarchy()) Wake(*c);
}

bool SceneRuntime::Building() { return S().buildDepth > 0; }
Scene* SceneRuntime::BuildingScene() { return S().buildingScene; }
void SceneRuntime::SetBuildingScene(Scene* scene) { S().buildingScene = scene; }

void SceneRuntime::OnComponentAttached(Component& c) {
  MarkStructureChanged();
  if (Building()) {
    S().pendingAwake.push_back(&c);
  } else if (c.node_->activeInHierarchy()) {
    Wake(c);
  }
}

void SceneRuntime::Activate(Node& node) {
  if (Building()) return;  // the builder's end wakes everything it created
  std::vector<Component*> list;
  CollectActive(node, list);
  for (Component* c : list) Wake(*c);
}

void SceneRuntime::Deactivate(Node& node) {
  std::vector<Component*> list;
  // Inactive nodes are included. Only components with enabledCalled_ set get OnDisable, so none is
  // told twice.
  CollectAll(node, list);
  for (Component* c : list) {
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      Guarded(*c, "OnDisable", [&] { c->OnDisable(); });
    }
  }
}

void SceneRuntime::MarkStructureChanged() {
  // A running pass keeps its own reference to the old list; the next Snapshot call builds a new
  // one.
  S().snapshot.reset();
  ++S().structureGeneration;
}

long SceneRuntime::StructureGeneration() { return S().structureGeneration; }

bool SceneRuntime::IsAlive(const Node* node) { return S().liveNodes.contains(node); }
void SceneRuntime::RegisterNode(Node* node) {
  S().liveNodes.insert(node);
  MarkStructureChanged();
}
void SceneRuntime::UnregisterNode(Node* node) {
  S().liveNodes.erase(node);
  MarkStructureChanged();
}

// The flag takes effect at once, so new snapshots leave the node out, while its memory stays until
// FlushDestroyed.
void SceneRuntime::QueueDestroy(Node* node) {
  node->destroyed_ = true;
  S().destroyNodes.push_back(node);
  MarkStructureChanged();
}

void SceneRuntime::QueueDestroy(Component* component) {
  component->destroyed_ = true;
  S().destroyComponents.push_back(component);
  MarkStructureChanged();
}

// Each flag is cleared before its hook, so a second call runs neither hook again. A component that
// never awoke gets no OnDestroy.
void SceneRuntime::NotifyDestroy(Component& c) {
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    Guarded(c, "OnDisable", [&] { c.OnDisable(); });
  }
  if (c.awoken_) {
    c.awoken_ = false;
    Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
  }
  c.destroyed_ = true;
  CancelTimers(&c);
  StopRoutines(&c);
}

void SceneRuntime::NotifyDestroy(Node& node) {
  node.destroyed_ = true;
  std::vector<Component*> list;
  CollectAll(node, list);
  for (Component* c : list) NotifyDestroy(*c);
}

void SceneRuntime::FlushDestroyed() {
  auto& s = S();
  // OnDestroy may destroy more; keep going until nothing is queued.
  for (int round = 0; round < 64 && (!s.destroyComponents.empty() || !s.destroyNodes.empty()); ++round) {
    // Moved out so that hooks can queue more, which the next round takes up; the cap of 64 rounds
    // ends a chain that keeps feeding itself.
    auto components = std::move(s.destroyComponents);
    s.destroyComponents.clear();
    for (Component* c : components) {
      Node* owner = c->node_;
      if (!IsAlive(owner)) continue;
      auto& list = owner->components_;
      auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
      if (it == list.end()) continue;
      NotifyDestroy(*c);
      list.erase(it);
      MarkStructureChanged();
    }
    auto nodes = std::move(s.destroyNodes);
    s.destroyNodes.clear();
    std::unordered_set<const Node*> doomed;
    for (Node* n : nodes) {
      if (!IsAlive(n) || doomed.contains(n)) continue;
      NotifyDestroy(*n);
      doomed.insert(n);
    }
    // Nodes under another doomed node go with it; the rest leave their sibling lists in one pass
    // per list, so destroying many children of one parent stays linear.
    std::vector<std::vector<std::unique_ptr<Node>>*> lists;
    // If A and its descendant B are both doomed, only the list holding A is collected. B is freed
    // along with A, and the list holding B goes with it, so it must not be visited.
    for (const Node* n : doomed) {
      bool underDoomed = false;
      for (const Node* a = n->parent_; a && !underDoomed; a = a->parent_) underDoomed = doomed.contains(a);
      if (!underDoomed) lists.push_back(n->parent_ ? &n->parent_->children_ : &n->scene_->roots_);
    }
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    for (auto* list : lists)
      std::erase_if(*list, [&](const std::unique_ptr<Node>& p) { return doomed.contains(p.get()); });
  }
  SweepRoutines();
  SweepTimers();
}

// Persistent nodes come first, so their components run before the active scene's in the passes.
// The list is reused until the structure changes.
std::shared_ptr<const std::vector<Component*>> SceneRuntime::Snapshot() {
  auto& cached = S().snapshot;
  if (cached) return cached;
  auto out = std::make_shared<std::vector<Component*>>();
  if (Scene* p = SceneManager::PersistentScene())
    for (Node* root : p->RootNodes()) CollectActive(*root, *out);
  if (Scene* a = SceneManager::ActiveScene())
    for (Node* root : a->RootNodes()) CollectActive(*root, *out);
  cached = std::move(out);
  return cached;
}

void SceneRuntime::StartPass() {
  const auto snapshot = Snapshot();
  for (Component* c : *snapshot) {
    // Tested as the walk reaches each component, since an earlier Start may have disabled or
    // destroyed a later one.
    if (c->started_ || !c->awoken_ || !c->isActiveAndEnabled()) continue;
    if (c->createdFrame_ >= Time::frameCount) continue;  // created this frame: next frame
    c->started_ = true;
    Guarded(*c, "Start", [&] { c->Start(); });
  }
}

void SceneRuntime::FixedUpdatePass() {
  const auto snapshot = Snapshot();
  for (Component* c : *snapshot)
    if (c->started_ && c->isActiveAndEnabled()) Guarded(*c, "FixedUpdate", [&] { c->FixedUpdate(); });
}

void SceneRuntime::UpdatePass() {
  const auto snapshot = Snapshot();
  for (Component* c : *snapshot)
    if (c->started_ && c->isActiveAndEnabled()) Guarded(*c, "Update", [&] { c->Update(); });
}

void SceneRuntime::GuiPass() {
  const auto snapshot = Snapshot();
  for (Component* c : *snapshot)
    if (c->started_ && c->isActiveAndEnabled()) Guarded(*c, "OnGUI", [&] { c->OnGUI(); });
}

// Asks for awoken_ rather than started_, so components can hear of focus before their Start has
// run.
void SceneRuntime::FocusPass(bool focused) {
  const auto snapshot = Snapshot();
  for (Component* c : *snapshot)
    if (c->awoken_ && c->isActiveAndEnabled())
      Guarded(*c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
}

void SceneRuntime::PausePass(bool paused) {
  const auto snapshot = Snapshot();
  for (Component* c : *snapshot)
    if (c->awoken_ && c->isActiveAndEnabled())
      Guarded(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
}

std::uint64_t SceneRuntime::AddTimer(Component* owner, std::function<void()> call, double delay, double repeat) {
  const std::uint64_t id = S().nextId++;
  S().timers.push_back(Timer{id, owner, std::move(call), Time::time + std::max(0.0, delay), repeat});
  return id;
}

void SceneRuntime::CancelTimers(const Component* owner) {
  for (auto& t : S().timers)
    if (t.owner == owner) t.cancelled = true;
}

bool SceneRuntime::HasTimers(const Component* owner) {
  for (auto& t : S().timers)
    if (t.owner == owner && !t.cancelled) return true;
  return false;
}

void SceneRuntime::TimerPass() {
  auto& timers = S().timers;
  // Fixed up front, so timers added by the calls wait for the next pass. Access goes by index
  // because adding may move the vector's storage.
  const std::size_t count = timers.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (timers[i].cancelled || Time::time < timers[i].due) continue;
    Component* owner = timers[i].owner;
    auto call = timers[i].call;  // the list may grow while it runs
    if (timers[i].repeat < 0) {
      timers[i].cancelled = true;
    } else {
      // Counts from the previous due time, not from now: due 1.0 with repeat 0.5, run at 1.2, is
      // next due at 1.5. The floor keeps a repeat of 0 moving forward.
      timers[i].due += std::max(timers[i].repeat, 1e-6);
    }
    Guarded(*owner, "Invoke", call);
  }
  SweepTimers();
}

std::uint64_t SceneRuntime::AddRoutine(Component* owner, Routine::Handle handle) {
  const std::uint64_t id = S().nextId++;
  S().routines.push_back(RoutineEntry{id, owner, handle});
  // Like the first step of a routine in any engine: run at once up to its first wait.
  handle.resume();
  // Looked up by id, as the first step may have started other routines and moved the vector's
  // storage.
  for (auto& e : S().routines)
    if (e.id == id && e.handle.done()) e.stopped = true;
  return id;
}

void SceneRuntime::StopRoutine(const Component* owner, std::uint64_t id) {
  for (auto& e : S().routines)
    if (e.owner == owner && e.id == id) e.stopped = true;
}

void SceneRuntime::StopRoutines(const Component* owner) {
  for (auto& e : S().routines)
    if (e.owner == owner) e.stopped = true;
}

void SceneRuntime::RoutinePass(bool endOfFrame) {
  auto& routines = S().routines;
  const std::size_t count = routines.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (routines[i].stopped) continue;
    Component* owner = routines[i].owner;
    // A routine on an inactive node is paused, not ended; its wait is polled again once the node
    // is active.
    if (!owner->node_ || !owner->node_->activeInHierarchy()) continue;
    // Only the innermost nested routine holds the wait to poll; the outer ones are waiting for it
    // to end.
    Routine::Handle leaf = routines[i].handle;
    while (leaf.promise().child) leaf = leaf.promise().child;
    auto& promise = leaf.promise();
    if (promise.atEndOfFrame != endOfFrame) continue;
    if (promise.ready && !promise.ready()) continue;
    // Cleared before resuming, because the routine's next wait stores its own condition during the
    // resume.
    promise.ready = nullptr;
    promise.atEndOfFrame = false;
    leaf.resume();
    // Tests the outermost routine: a leaf that ends hands over to its parent, which may still have
    // waits left.
    if (routines[i].handle.done()) routines[i].stopped = true;
  }
  SweepRoutines();
}

// The id counter is not reset, so an id kept from before matches no routine started later.
void SceneRuntime::Clear() {
  auto& s = S();
  for (auto& e : s.routines) e.stopped = true;
  SweepRoutines();
  s.timers.clear();
  s.pendingAwake.clear();
  s.destroyNodes.clear();
  s.destroyComponents.clear();
}

}  // namespace engine
