#pragma once
// Behaviour attached to a Node. The engine calls the hooks on the main thread, in this order:
// Awake when the component is created (deferred until its node is first active; inside a scene
// or template builder, deferred until the builder returns so that fields set by the builder are
// seen), OnEnable, Start before its first Update (never in the frame it was created in), Update
// every frame, FixedUpdate every fixed step, OnGUI in the GUI pass, OnApplicationFocus and
// OnApplicationPause, OnDisable, OnDestroy. Components of inactive nodes, and disabled
// components, get no per-frame hooks.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

class Node;

class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void OnGUI() {}
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  Node& node() const { return *node_; }
  const std::string& nodeName() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on a node that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;

  // Delayed and repeating calls on scaled time; they end with the component.
  void Invoke(std::function<void()> call, double delaySeconds);
  void InvokeRepeating(std::function<void()> call, double delaySeconds, double repeatSeconds);
  // Cancels every delayed and repeating call of this component.
  void CancelInvoke();
  bool IsInvoking() const;

  // Routines run once per frame until they finish, are stopped, or the component is destroyed.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();

  bool isDestroyed() const { return destroyed_; }
  // Expires when the component is deleted: shared lists keep this instead of the pointer to
  // know whether an entry's owner still exists.
  std::weak_ptr<const void> lifetime() const { return lifetime_; }

 private:
  friend class Node;
  friend class World;
  friend class SceneRuntime;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyed_ = false;
  long createdFrame_ = 0;
  std::shared_ptr<const bool> lifetime_ = std::make_shared<const bool>(true);
};

}  // namespace engine

#include "engine/core/node.h"
