#pragma once
// The seam through which windows that know nothing of the app (the desktop native services) put
// their close action on the app's back-key stack. The app's shell installs the stack; until then
// Installed() is null and such a window watches the back key itself. Main thread only.
#include <cstdint>
#include <functional>

namespace engine {

class BackKeyStack {
 public:
  using Id = std::uint64_t;  // 0 names no entry

  virtual ~BackKeyStack() = default;
  // The stack is there (the scene that starts it has loaded).
  virtual bool Exists() const = 0;
  // Pushes `action` on top; 0 when it was dropped.
  virtual Id Add(std::function<void()> action) = 0;
  // Removes exactly the entry `id`, wherever it stands; nothing when it is gone.
  virtual void Remove(Id id) = 0;
  // The build index of the scene whose load starts the stack afresh.
  virtual int MenuScene() const = 0;

  static BackKeyStack* Installed() { return installed_; }
  // `stack` must outlive its use; null uninstalls.
  static void Install(BackKeyStack* stack) { installed_ = stack; }

 private:
  static inline BackKeyStack* installed_ = nullptr;
};

}  // namespace engine
