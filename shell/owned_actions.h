#pragma once
// A shared list of actions, each with the component it belongs to: an action whose owner has been
// destroyed is never run again and is dropped, so a list that outlives scenes never calls into a
// component that is gone, and a reloaded scene's components register afresh without duplicates.
// Actions run in registration order; an action may add or remove entries while the list runs
// (added ones first run next time). Main thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Component;
}

namespace shell {

using Action = std::function<void()>;

class OwnedActions {
 public:
  // `owner` nullptr: the action stays for the whole run. Returns a handle for Remove.
  std::uint64_t Add(Action action, const engine::Component* owner);
  bool Remove(std::uint64_t handle);
  void Run();
  void Clear() { entries_.clear(); }
  // Live entries (dropping those whose owner is gone).
  std::size_t Count();

 private:
  struct Entry {
    std::uint64_t handle;
    Action action;
    bool owned;
    std::weak_ptr<const void> owner;
    const engine::Component* ownerPointer;
  };
  static bool Live(const Entry& e);
  void Prune();

  std::vector<std::shared_ptr<Entry>> entries_;
  std::uint64_t lastHandle_ = 0;
};

}  // namespace shell
