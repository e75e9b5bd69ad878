#pragma once
// Multi-subscriber notification. Handlers run in subscription order; a handler may subscribe or
// unsubscribe any handler (itself included) while the event is being raised: removed handlers are
// not called any more, handlers added during a raise are first called by the next raise.
//
// Subscribe returns a Subscription that unsubscribes when it is destroyed or reset, so a component
// holds its subscriptions as members and they end with it. The subscription may outlive the event
// (resetting it then does nothing). SubscribeForever is for handlers that live exactly as long as
// the event's owner, such as a scene builder wiring two nodes of the same scene.
//
// Threads: components subscribe, raise and end subscriptions on the main thread. The handler list
// itself is guarded by a short lock, so an event may also be raised from a worker thread (the log
// raises on the thread that logged); such handlers then run on that thread and guard their own
// state. The audio thread never raises or subscribes.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

using EventHandle = std::uint64_t;

// One handler's place in one event; unsubscribes when destroyed. Move-only.
class Subscription {
 public:
  Subscription() = default;
  ~Subscription() { Reset(); }
  Subscription(Subscription&& other) noexcept
      : list_(std::move(other.list_)), remove_(other.remove_), handle_(std::exchange(other.handle_, 0)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      list_ = std::move(other.list_);
      remove_ = other.remove_;
      handle_ = std::exchange(other.handle_, 0);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  // Ends the subscription now; true when the handler was still subscribed.
  bool Reset() {
    const EventHandle handle = std::exchange(handle_, 0);
    const std::shared_ptr<void> list = list_.lock();
    list_.reset();
    return handle && list && remove_(list.get(), handle);
  }
  // Still subscribed to an event that still exists.
  bool active() const { return handle_ && !list_.expired(); }

 private:
  template <typename...>
  friend class Event;
  using RemoveFn = bool (*)(void* list, EventHandle handle);
  Subscription(std::weak_ptr<void> list, RemoveFn remove, EventHandle handle)
      : list_(std::move(list)), remove_(remove), handle_(handle) {}

  std::weak_ptr<void> list_;
  RemoveFn remove_ = nullptr;
  EventHandle handle_ = 0;
};

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  ~Event() { Clear(); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  [[nodiscard]] Subscription Subscribe(Handler handler) {
    const EventHandle handle = list_->Add(std::move(handler));
    return Subscription(list_, &List::RemoveFrom, handle);
  }
  void SubscribeForever(Handler handler) { list_->Add(std::move(handler)); }

  // Removes every handler.
  void Clear() {
    list_->RemoveIf([](const Entry&) { return true; });
  }

  bool HasSubscribers() const { return SubscriberCount() > 0; }
  std::size_t SubscriberCount() const {
    std::lock_guard lock(list_->mutex);
    return list_->live;
  }

  // Calls the handlers subscribed when the raise began, skipping those removed meanwhile, with no
  // copy of the handler list: entries removed during a raise are only marked, and swept once no
  // raise runs. Handlers run outside the lock, so they may subscribe, unsubscribe and raise.
  template <typename... CallArgs>
  void Raise(CallArgs&&... args) const {
    if (list_->live.load(std::memory_order_acquire) == 0) return;  // most events have no handler
    const std::shared_ptr<List> list = list_;                      // a handler may destroy the event's owner
    std::size_t count;
    {
      std::lock_guard lock(list->mutex);
      if (list->live == 0) return;
      count = list->entries.size();
      ++list->raising;
    }
    for (std::size_t i = 0; i < count; ++i) {
      Entry* e;
      {
        std::lock_guard lock(list->mutex);
        e = list->entries[i].get();
        if (!e->alive) continue;
      }
      e->handler(args...);
    }
    list->EndRaise();
  }

 private:
  struct Entry {
    EventHandle handle;
    Handler handler;
    bool alive;
  };
  struct List {
    mutable std::mutex mutex;
    // Entries stay where they are while a raise runs, so a running handler is never moved.
    std::vector<std::unique_ptr<Entry>> entries;
    std::atomic<std::size_t> live{0};  // written under the lock
    int raising = 0;
    bool swept = true;  // no dead entries left
    EventHandle lastHandle = 0;

    EventHandle Add(Handler handler) {
      std::lock_guard lock(mutex);
      entries.push_back(std::make_unique<Entry>(Entry{++lastHandle, std::move(handler), true}));
      ++live;
      return lastHandle;
    }
    template <typename Pred>
    bool RemoveIf(Pred pred) {
      std::vector<std::unique_ptr<Entry>> gone;  // destroyed outside the lock: a handler's
      bool removed = false;                      // captures may end subscriptions of their own
      {
        std::lock_guard lock(mutex);
        for (auto& e : entries) {
          if (!e->alive || !pred(*e)) continue;
          e->alive = false;
          --live;
          swept = false;
          removed = true;
        }
        SweepLocked(gone);
      }
      return removed;
    }
    void EndRaise() {
      std::vector<std::unique_ptr<Entry>> gone;
      std::lock_guard lock(mutex);
      --raising;
      SweepLocked(gone);
    }
    void SweepLocked(std::vector<std::unique_ptr<Entry>>& gone) {
      if (raising > 0 || swept) return;
      for (auto& e : entries)
        if (!e->alive) gone.push_back(std::move(e));
      std::erase(entries, nullptr);
      swept = true;
    }
    static bool RemoveFrom(void* self, EventHandle handle) {
      return static_cast<List*>(self)->RemoveIf([handle](const Entry& e) { return e.handle == handle; });
    }
  };

  std::shared_ptr<List> list_ = std::make_shared<List>();
};

}  // namespace engine
