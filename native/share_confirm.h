#pragma once
// The share confirmation: which network and which site the browser will open, with Share and
// Cancel. The back key is Cancel. Built at Awake from the fields; a choice destroys the node after
// calling `onChoice`. Main thread.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "native/back_action.h"

namespace engine {
class Button;
}

namespace native {

class ShareConfirm : public engine::Component {
 public:
  std::string title;
  std::string detail;
  std::function<void(bool share)> onChoice;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  engine::Button* shareButton() const { return share_; }
  engine::Button* cancelButton() const { return cancel_; }

 private:
  void Choose(bool share);

  bool chosen_ = false;
  engine::Button* share_ = nullptr;
  engine::Button* cancel_ = nullptr;
  BackAction back_;
};

}  // namespace native
