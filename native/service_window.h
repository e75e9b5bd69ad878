#pragma once
// The common life of the desktop services' windows: built at Awake by the derived window, open
// until it finishes once with a result (a button, the back key, or being destroyed with its scene,
// which counts as dismissed). While open it counts as an engine::ModalWindows window. Finishing
// removes the back action, destroys the node and then calls Finished. Main thread.
#include "engine/core/component.h"
#include "native/back_action.h"

namespace native {

class ServiceWindow : public engine::Component {
 public:
  static constexpr int kDismissed = 0;

  void Update() override { back_.Update(); }
  void OnDestroy() override;

  bool finished() const { return finished_; }

 protected:
  // Puts the window's back action on the stack; the end of the derived Awake calls it.
  void OpenBackAction();
  // What the back key does: dismiss, unless the window says otherwise.
  virtual void Back() { Finish(kDismissed); }
  void Finish(int result);
  virtual void Finished(int result) = 0;

 private:
  void CloseModal();

  bool finished_ = false;
  bool modal_ = false;  // counted in engine::ModalWindows
  BackAction back_;
};

}  // namespace native
