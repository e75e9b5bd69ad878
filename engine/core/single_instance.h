#pragma once
// The start-up of a component meant to live once and across scene loads (a plugin, a service):
// when another instance already lives, this one's node is destroyed and the call gives false;
// otherwise `instance` points to this one, whose node is kept across scene loads. Main thread.
#include "engine/core/node.h"

namespace engine {

template <typename T>
bool ClaimSingleInstance(T& self, T*& instance, bool keepAcrossScenes = true) {
  if (instance && instance != &self) {
    Node::Destroy(&self.node());
    return false;
  }
  instance = &self;
  if (keepAcrossScenes) Node::DontDestroyOnLoad(&self.node());
  return true;
}

}  // namespace engine
