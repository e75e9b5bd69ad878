#pragma once
// Multi-subscriber notification. Handlers run in subscription order; a handler may subscribe or
// unsubscribe any handler (itself included) while the event is being raised: removed handlers are
// not called any more, handlers added during a raise are first called by the next raise.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using EventHandle = std::uint64_t;

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  EventHandle Subscribe(Handler handler) {
    const EventHandle handle = ++lastHandle_;
    entries_.push_back(std::make_shared<Entry>(Entry{handle, std::move(handler), true}));
    return handle;
  }

  bool Unsubscribe(EventHandle handle) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->handle == handle) {
        (*it)->alive = false;
        entries_.erase(it);
        return true;
      }
    }
    return false;
  }

  void Clear() {
    for (auto& e : entries_) e->alive = false;
    entries_.clear();
  }

  bool HasSubscribers() const { return !entries_.empty(); }
  std::size_t SubscriberCount() const { return entries_.size(); }

  template <typename... CallArgs>
  void Raise(CallArgs&&... args) const {
    if (entries_.empty()) return;
    const auto snapshot = entries_;
    for (const auto& e : snapshot) {
      if (e->alive) e->handler(args...);
    }
  }

 private:
  struct Entry {
    EventHandle handle;
    Handler handler;
    bool alive;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  EventHandle lastHandle_ = 0;
};

}  // namespace engine
