#include "shell/owned_actions.h"

#include <algorithm>

#include "engine/core/component.h"

namespace shell {

std::uint64_t OwnedActions::Add(Action action, const engine::Component* owner) {
  Prune();
  auto entry = std::make_shared<Entry>();
  entry->handle = ++lastHandle_;
  entry->action = std::move(action);
  entry->owned = owner != nullptr;
  if (owner) entry->owner = owner->lifetime();
  entry->ownerPointer = owner;
  entries_.push_back(std::move(entry));
  return lastHandle_;
}

bool OwnedActions::Remove(std::uint64_t handle) {
  const auto it =
      std::find_if(entries_.begin(), entries_.end(), [handle](const auto& e) { return e->handle == handle; });
  if (it == entries_.end()) return false;
  (*it)->action = nullptr;
  entries_.erase(it);
  return true;
}

bool OwnedActions::Live(const Entry& e) {
  if (!e.action) return false;
  if (!e.owned) return true;
  // While the lifetime holds the owner still exists, so asking it is safe; one queued for
  // destruction at the end of the frame counts as gone already.
  return !e.owner.expired() && !e.ownerPointer->isDestroyed();
}

void OwnedActions::Prune() {
  std::erase_if(entries_, [](const auto& e) { return !Live(*e); });
}

void OwnedActions::Run() {
  Prune();
  const auto snapshot = entries_;
  for (const auto& e : snapshot) {
    if (!Live(*e)) continue;
    const Action action = e->action;  // a copy: the action may remove its own entry
    action();
  }
}

std::size_t OwnedActions::Count() {
  Prune();
  return entries_.size();
}

}  // namespace shell
