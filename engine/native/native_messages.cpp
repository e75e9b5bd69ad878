/*
 * Queues messages from any thread and hands them to handlers on the main thread. The queue has its
 * own mutex; the registrations are used without a lock, which is why the methods that touch them
 * must stay on one thread. Deliver takes the whole queue in one swap, then looks up each message's
 * node and handler just before the call, so it sees changes made by earlier handlers.
 */
#include "engine/native/native_messages.h"

#include <deque>
#include <mutex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

namespace engine {
namespace {

struct Message {
  std::string objectName;
  std::string methodName;
  std::string text;
};

struct Registration {
  // Not owned, and read during delivery, so the component must be unregistered before it is
  // destroyed.
  const Component* owner;
  std::string methodName;
  NativeMessages::Handler handler;
};

std::mutex queueMutex;
std::deque<Message>& Queue() {
  static std::deque<Message> queue;
  return queue;
}

// Main thread only.
std::vector<Registration>& Registrations() {
  static std::vector<Registration> registrations;
  return registrations;
}

}  // namespace

void NativeMessages::Post(std::string objectName, std::string methodName, std::string text) {
  std::lock_guard lock(queueMutex);
  Queue().push_back({std::move(objectName), std::move(methodName), std::move(text)});
}

void NativeMessages::Register(Component& owner, std::string methodName, Handler handler) {
  Registrations().push_back({&owner, std::move(methodName), std::move(handler)});
}

void NativeMessages::Unregister(const Component& owner) {
  auto& list = Registrations();
  std::erase_if(list, [&](const Registration& r) { return r.owner == &owner; });
}

void NativeMessages::Deliver() {
  std::deque<Message> batch;
  {
    std::lock_guard lock(queueMutex);
    if (Queue().empty()) return;
    // Handlers run after the lock is released, so one that posts does not deadlock; its message
    // lands in the emptied queue.
    batch.swap(Queue());
  }
  for (auto& message : batch) {
    Node* node = Node::Find(message.objectName);
    if (!node) {
      Log::Warning("Native message " + message.methodName + " to unknown object " + message.objectName);
      continue;
    }
    // Copied: a handler may register or unregister handlers.
    Handler handler;
    for (const auto& r : Registrations()) {
      // The first match in registration order wins; a later handler for the same node and method
      // is not called while that one remains.
      if (r.methodName == message.methodName && &r.owner->node() == node && !r.owner->isDestroyed()) {
        handler = r.handler;
        break;
      }
    }
    if (!handler) {
      Log::Warning("Native message to " + message.objectName + " has no method " + message.methodName);
      continue;
    }
    handler(message.text);
  }
}

std::size_t NativeMessages::Pending() {
  std::lock_guard lock(queueMutex);
  return Queue().size();
}

void NativeMessages::Clear() {
  {
    std::lock_guard lock(queueMutex);
    Queue().clear();
  }
  Registrations().clear();
}

}  // namespace engine
