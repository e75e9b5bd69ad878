#pragma once
// Messages from the native side to the scene: (object name, method name, one text). Any thread may
// post; the engine delivers them in posting order on the main thread once a frame, right after
// input, to the handler that a component of the node with that name registered under that method
// name. An unknown object or method is logged as a warning and dropped.
#include <cstddef>
#include <functional>
#include <string>

namespace engine {

class Component;

class NativeMessages {
 public:
  using Handler = std::function<void(const std::string& text)>;

  // Any thread.
  static void Post(std::string objectName, std::string methodName, std::string text);

  // Main thread. `owner`'s node receives `methodName`; the handler goes with the component.
  static void Register(Component& owner, std::string methodName, Handler handler);
  static void Unregister(const Component& owner);

  // Main thread: delivers what was posted before the call; later posts wait for the next call.
  static void Deliver();
  static std::size_t Pending();
  // Drops queued messages and handlers (engine shutdown, tests).
  static void Clear();
};

}  // namespace engine
