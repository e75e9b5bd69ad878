#pragma once
// A modal waiting pop-up: a backdrop stretched over the screen and a spinning indicator; the
// dialog's scale tween (on its own node) scales it in when it is created and out when it is
// closed, and its node is destroyed once it has shrunk. While it is up, the back key does
// nothing: it keeps a do-nothing action on top of the back-button stack. `onShow` runs when it
// has fully appeared, `onCancel` when it has shrunk away, just before its node goes.
// Main thread.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "shell/back_button.h"

namespace engine {
class TweenRotation;
class TweenScale;
class Widget;
}  // namespace engine

namespace shell {

class UILoadingProgress : public engine::Component {
 public:
  // Set with the scene; `scale` defaults to the TweenScale on this node.
  engine::TweenRotation* progress = nullptr;
  engine::Widget* mBackgroud = nullptr;
  engine::TweenScale* scale = nullptr;
  engine::Event<> onShow;
  engine::Event<> onCancel;

  void Awake() override;
  void OnDestroy() override;

  // Closes the dialog; a second call does nothing. A call before set-up ends it at set-up
  // without touching the back-button stack.
  void OnCancel();
  void Close() { OnCancel(); }

  bool isClosing() const { return closing_; }

 private:
  std::vector<engine::Subscription> subscriptions_;
  void TweenFinished();

  bool setUp_ = false;
  ActionId backAction_ = 0;  // the do-nothing back action on the stack
  bool closing_ = false;
  bool shown_ = false;
};

}  // namespace shell
