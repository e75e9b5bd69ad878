/*
 * Maintains the node tree and answers queries about names, transforms and active state. A node is
 * owned by one unique_ptr, held in its parent's children or its scene's roots, so a move takes
 * that pointer out of one list and puts it into another while parent_ and scene_ are updated to
 * match. Changes to the tree or to active flags are reported to SceneRuntime, which is also told
 * when a node's effective active state flips. World values are computed by walking up the parents
 * on request, so there is no cache to refresh after a move.
 */
#include "engine/core/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/core/scene_runtime.h"

namespace engine {
namespace {

Vec2 Rotate(Vec2 v, float degrees) {
  if (degrees == 0) return v;  // most nodes: no sine and cosine for every level of every look-up
  const float r = degrees * std::numbers::pi_v<float> / 180.f;
  const float c = std::cos(r), s = std::sin(r);
  // Counter-clockwise with y upwards: 90 degrees turns (1, 0) into (0, 1).
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Scene* TargetScene() {
  if (Scene* s = SceneRuntime::BuildingScene()) return s;
  if (Scene* s = SceneManager::ActiveScene()) return s;
  // The last resort, so a root created while no scene is being built or active still gets an
  // owner.
  return SceneManager::PersistentScene();
}

Node* FindIn(const std::vector<std::unique_ptr<Node>>& nodes, std::string_view name) {
  // The whole level is checked before going deeper: with roots A (holding a child X) and X, a
  // search for X returns the root.
  for (auto& n : nodes)
    if (!n->isDestroyed() && n->name == name) return n.get();
  for (auto& n : nodes)
    if (Node* found = n->FindDescendant(name)) return found;
  return nullptr;
}

}  // namespace

Node::Node(std::string nodeName) : name(std::move(nodeName)) { SceneRuntime::RegisterNode(this); }

Node::~Node() {
  // Children and components go first, while this node is still whole.
  children_.clear();
  // Left to the member destructors, these lists would be emptied only after UnregisterNode.
  components_.clear();
  SceneRuntime::UnregisterNode(this);
}

Node& Node::Create(std::string name, Node* parent) {
  // make_unique cannot reach the private constructor, hence the plain new.
  std::unique_ptr<Node> node(new Node(std::move(name)));
  Node& ref = *node;
  if (parent) {
    ref.parent_ = parent;
    ref.scene_ = parent->scene_;
    parent->children_.push_back(std::move(node));
  } else {
    Scene* scene = TargetScene();
    ref.scene_ = scene;
    scene->roots_.push_back(std::move(node));
  }
  return ref;
}

Node& Node::Instantiate(const NodeTemplate& tmpl, Node* parent) {
  SceneRuntime::BeginBuild();
  Node& root = Create(tmpl.name + "(Clone)", parent);
  // Calling an empty std::function throws, so a template without a builder yields just the bare
  // root.
  if (tmpl.build) tmpl.build(root);
  SceneRuntime::EndBuild();
  return root;
}

Node* Node::Find(std::string_view name) {
  if (name.find('/') != std::string_view::npos) {
    const auto slash = name.find('/');
    // For "A/B/C", A is searched for in the loaded scenes, then B and C must be successive
    // children. Only the first A found is tried.
    Node* first = Find(name.substr(0, slash));
    return first ? first->FindChild(name.substr(slash + 1)) : nullptr;
  }
  if (Scene* s = SceneRuntime::BuildingScene())
    if (Node* n = FindIn(s->roots_, name)) return n;
  if (Scene* s = SceneManager::ActiveScene())
    if (Node* n = FindIn(s->roots_, name)) return n;
  if (Scene* s = SceneManager::PersistentScene())
    if (Node* n = FindIn(s->roots_, name)) return n;
  return nullptr;
}

void Node::Destroy(Node* node) {
  if (node && !node->destroyed_) SceneRuntime::QueueDestroy(node);
}

void Node::Destroy(Component* component) {
  if (component && !component->isDestroyed()) SceneRuntime::QueueDestroy(component);
}

void Node::DontDestroyOnLoad(Node* node) {
  if (!node) return;
  Scene* persistent = SceneManager::PersistentScene();
  if (node->scene_ == persistent && !node->parent_) return;
  // Detaching makes the node a root of its old scene, which is where the search below expects it.
  node->SetParent(nullptr);
  auto& roots = node->scene_->roots_;
  auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == node; });
  if (it == roots.end()) return;
  std::unique_ptr<Node> owned = std::move(*it);
  // The slot is already empty after the move, so erasing it does not delete the node; owned keeps
  // it alive until it joins the persistent roots.
  roots.erase(it);
  owned->SetSceneRecursive(persistent);
  SceneRuntime::MarkStructureChanged();
  persistent->roots_.push_back(std::move(owned));
}

bool Node::isPersistent() const { return scene_ == SceneManager::PersistentScene(); }

void Node::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->SetSceneRecursive(scene);
}

Vec2 Node::LocalToWorld(Vec2 local) const {
  // Scale, then rotation, then translation; WorldToLocal undoes them in reverse. With scale 2,
  // rotation 90 and position (10, 0), the point (1, 0) becomes (2, 0), (0, 2) and finally (10, 2).
  Vec2 p{local.x * localScale.x, local.y * localScale.y};
  p = Rotate(p, localRotation) + localPosition;
  return parent_ ? parent_->LocalToWorld(p) : p;
}

Vec2 Node::WorldToLocal(Vec2 world) const {
  Vec2 p = parent_ ? parent_->WorldToLocal(world) : world;
  p = Rotate(p - localPosition, -localRotation);
  // An axis with zero scale cannot be inverted, so it yields 0 instead of dividing by zero.
  return {localScale.x != 0 ? p.x / localScale.x : 0, localScale.y != 0 ? p.y / localScale.y : 0};
}

Vec2 Node::WorldPosition() const { return parent_ ? parent_->LocalToWorld(localPosition) : localPosition; }

void Node::SetWorldPosition(Vec2 world) { localPosition = parent_ ? parent_->WorldToLocal(world) : world; }

float Node::WorldRotation() const { return localRotation + (parent_ ? parent_->WorldRotation() : 0.f); }

Vec2 Node::WorldScale() const {
  if (!parent_) return localScale;
  const Vec2 p = parent_->WorldScale();
  return {localScale.x * p.x, localScale.y * p.y};
}

bool Node::activeInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->active_) return false;
  return true;
}

void Node::SetActive(bool active) {
  if (active_ == active) return;
  // Read before the flag changes. Under an inactive parent both readings are false, so the flag is
  // stored without activating or deactivating anything.
  const bool wasActive = activeInHierarchy();
  active_ = active;
  SceneRuntime::MarkStructureChanged();
  const bool nowActive = activeInHierarchy();
  if (!wasActive && nowActive) SceneRuntime::Activate(*this);
  if (wasActive && !nowActive) SceneRuntime::Deactivate(*this);
}

void Node::SetParent(Node* newParent) {
  if (newParent == parent_) return;
  for (Node* n = newParent; n; n = n->parent_)
    if (n == this) return;  // would make a cycle
  auto& from = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
  if (it == from.end()) return;
  std::unique_ptr<Node> owned = std::move(*it);
  from.erase(it);
  SceneRuntime::MarkStructureChanged();
  // parent_ still points to the old parent here, so this reads the state from before the move even
  // though the node has left the old list.
  const bool wasActive = activeInHierarchy();
  parent_ = newParent;
  if (newParent) {
    SetSceneRecursive(newParent->scene_);
    newParent->children_.push_back(std::move(owned));
  } else {
    scene_->roots_.push_back(std::move(owned));
  }
  const bool nowActive = activeInHierarchy();
  if (!wasActive && nowActive) SceneRuntime::Activate(*this);
  if (wasActive && !nowActive) SceneRuntime::Deactivate(*this);
}

int Node::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

void Node::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  const int current = SiblingIndex();
  if (current < 0) return;
  std::unique_ptr<Node> owned = std::move(list[current]);
  list.erase(list.begin() + current);
  // Clamped after removal, so the index is the final position: moving A to 2 in A, B, C, D gives
  // B, C, A, D, and 99 puts it last.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  SceneRuntime::MarkStructureChanged();
  list.insert(list.begin() + index, std::move(owned));
}

Node* Node::Child(std::size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }

Node* Node::FindChild(std::string_view nameOrPath) const {
  const auto slash = nameOrPath.find('/');
  const std::string_view head = nameOrPath.substr(0, slash);
  for (auto& c : children_) {
    if (c->name != head) continue;
    if (slash == std::string_view::npos) return c.get();
    // When the rest of the path fails under this child, the loop goes on to later siblings of the
    // same name.
    if (Node* n = c->FindChild(nameOrPath.substr(slash + 1))) return n;
  }
  return nullptr;
}

Node* Node::FindDescendant(std::string_view target) const { return FindIn(children_, target); }

std::string Node::Path() const { return parent_ ? parent_->Path() + "/" + name : name; }

void Node::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  // Set before the runtime hears of the component, because Component::GetComponent goes through
  // node_.
  c.node_ = this;
  components_.push_back(std::move(component));
  SceneRuntime::OnComponentAttached(c);
}

}  // namespace engine
