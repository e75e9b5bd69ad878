#pragma once
// The back key for a window of the native services: while the window is open its close action
// stands on the app's back-key stack (engine::BackKeyStack; pushed at Open, and exactly that entry
// removed at Close). Where no stack exists (no menu scene has loaded) the window watches the back
// key itself. The menu scene starts the stack afresh when it loads, so a window that outlives
// that load pushes its action again. Main thread.
#include <functional>
#include <memory>

#include "engine/core/back_key_stack.h"
#include "engine/core/event.h"

namespace native {

class BackAction {
 public:
  BackAction() = default;
  ~BackAction();
  BackAction(const BackAction&) = delete;
  BackAction& operator=(const BackAction&) = delete;

  void Open(std::function<void()> close);
  // Removes the action (when it was pushed); safe to call more than once.
  void Close();
  // Call once a frame while open: runs the close action on the back key when no stack exists.
  void Update();

 private:
  void Push();
  void SceneLoaded(int buildIndex);

  std::shared_ptr<std::function<void()>> close_;
  engine::BackKeyStack::Id pushed_ = 0;  // our entry on the stack
  engine::Subscription loadedHandle_;
};

}  // namespace native
