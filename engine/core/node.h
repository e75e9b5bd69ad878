#pragma once
// A node of the scene hierarchy: name, active flag, parent, ordered children, a 2D transform
// and attached components. Nodes are owned by their parent, or by their scene when they are
// roots. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Component;
class Scene;

// A template is a builder: Instantiate creates a root named "<name>(Clone)" and lets the
// builder fill it. Hooks of the new components run after the builder returns.
struct NodeTemplate {
  std::string name;
  std::function<void(class Node&)> build;
  explicit operator bool() const { return static_cast<bool>(build); }
};

class Node {
 public:
  // Creates a node under `parent`, or as a root of the scene being built (else the active scene).
  static Node& Create(std::string name, Node* parent = nullptr);
  static Node& Instantiate(const NodeTemplate& tmpl, Node* parent = nullptr);
  // First node with this name, searched depth-first through every loaded scene (persistent
  // nodes included), active or not; nullptr when none. A "/" path walks children by name.
  static Node* Find(std::string_view name);
  // Destroyed at the end of the frame; until then it still counts as a child of its parent.
  static void Destroy(Node* node);
  static void Destroy(Component* component);
  static void DontDestroyOnLoad(Node* node);

  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  std::string name;

  // Local transform: position in the parent's space (UI pixels, y upwards), rotation in degrees
  // counter-clockwise about the view axis, scale.
  Vec2 localPosition;
  float localRotation = 0;
  Vec2 localScale{1, 1};
  Vec2 WorldPosition() const;
  void SetWorldPosition(Vec2 world);
  float WorldRotation() const;
  Vec2 WorldScale() const;
  // Maps a point of this node's local space to world space and back.
  Vec2 LocalToWorld(Vec2 local) const;
  Vec2 WorldToLocal(Vec2 world) const;

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  Node* parent() const { return parent_; }
  // Moves this node under `newParent` (nullptr: a root of its scene), keeping its local transform.
  void SetParent(Node* newParent);
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  std::size_t childCount() const { return children_.size(); }
  Node* Child(std::size_t index) const;
  // Direct child by name, or a "/"-separated path of child names.
  Node* FindChild(std::string_view nameOrPath) const;
  // Depth-first search of this node's descendants by name.
  Node* FindDescendant(std::string_view name) const;
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  // Name path from the scene root, for messages: "UI Root/RightDeck/RightDisk".
  std::string Path() const;

  template <typename T, typename... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) out.push_back(t);
    return out;
  }
  // This node first, then descendants depth-first; inactive ones only when asked.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : children_)
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  Scene* scene() const { return scene_; }
  bool isDestroyed() const { return destroyed_; }
  bool isPersistent() const;

 private:
  friend class Scene;
  friend class SceneRuntime;
  explicit Node(std::string name);
  void Attach(std::unique_ptr<Component> component);
  void SetSceneRecursive(Scene* scene);

  bool active_ = true;
  bool destroyed_ = false;
  Node* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <typename T>
T* Component::GetComponent() const {
  return node_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return node_->GetComponentInChildren<T>(includeInactive);
}

}  // namespace engine
