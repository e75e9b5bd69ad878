#pragma once
// The back key for a window of the native services: while the window is open its close action
// is the top of the app's back-button stack (pushed at Open, popped exactly once at Close). Where
// no stack exists (no menu scene has loaded) the window watches the back key itself. The menu
// scene starts the stack afresh when it loads, so a window that outlives that load pushes its
// action again. Main thread.
#include <functional>
#include <memory>

#include "engine/core/event.h"

namespace native {

class BackAction {
 public:
  BackAction() = default;
  ~BackAction();
  BackAction(const BackAction&) = delete;
  BackAction& operator=(const BackAction&) = delete;

  void Open(std::function<void()> close);
  // Pops the action (when it was pushed); safe to call more than once.
  void Close();
  // Call once a frame while open: runs the close action on the back key when no stack exists.
  void Update();

 private:
  void Push();
  void SceneLoaded(int buildIndex);

  std::shared_ptr<std::function<void()>> close_;
  bool pushed_ = false;
  engine::Subscription loadedHandle_;
};

}  // namespace native
