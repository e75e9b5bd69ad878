#include "framework/init_callbacks.h"

#include <utility>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/scene_runtime.h"

namespace framework {

void InitCallbacks::Add(std::function<void()> callback, const engine::Component* owner) {
  if (!callback) return;
  waiting_.push_back({std::move(callback), owner, owner ? &owner->node() : nullptr});
}

void InitCallbacks::RunOrAdd(bool finished, std::function<void()> callback, const engine::Component* owner) {
  if (!callback) return;
  if (finished)
    callback();
  else
    Add(std::move(callback), owner);
}

// The owner is compared by address among the live node's components, never dereferenced first:
// it may already be gone.
bool InitCallbacks::OwnerAlive(const Waiting& w) {
  if (!w.owner) return true;
  if (!engine::SceneRuntime::IsAlive(w.node)) return false;
  // A node waiting for the end of the frame to be destroyed counts as gone already.
  for (const engine::Node* n = w.node; n; n = n->parent())
    if (n->isDestroyed()) return false;
  for (const auto& c : w.node->components())
    if (c.get() == w.owner) return !c->isDestroyed();
  return false;
}

void InitCallbacks::RunAll() {
  std::vector<Waiting> now;
  now.swap(waiting_);
  for (const Waiting& w : now)
    if (OwnerAlive(w)) w.callback();
}

}  // namespace framework
