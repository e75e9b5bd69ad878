#pragma once
// Callbacks that wait for a one-time start-up to finish (the configuration reader's `Init`, the
// plugin host's `EndInit`). Each runs once, in the order added. A callback that belongs to a
// component is dropped when that component has been destroyed before the start-up finished.
// Main thread.
#include <functional>
#include <vector>

namespace engine {
class Component;
class Node;
}  // namespace engine

namespace framework {

class InitCallbacks {
 public:
  void Add(std::function<void()> callback, const engine::Component* owner = nullptr);
  // Runs the callback at once when the start-up has `finished`, else adds it.
  void RunOrAdd(bool finished, std::function<void()> callback, const engine::Component* owner);
  // Runs and forgets every waiting callback. Callbacks added meanwhile wait for the next call, so
  // the owner of the start-up marks itself finished first and then runs new arrivals at once.
  void RunAll();
  void Clear() { waiting_.clear(); }
  bool Empty() const { return waiting_.empty(); }

 private:
  struct Waiting {
    std::function<void()> callback;
    const engine::Component* owner = nullptr;
    const engine::Node* node = nullptr;
  };
  static bool OwnerAlive(const Waiting& w);
  std::vector<Waiting> waiting_;
};

}  // namespace framework
