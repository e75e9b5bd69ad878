#pragma once
// The share confirmation: which network and which site the browser will open, with Share and
// Cancel. The back key is Cancel. Built at Awake from the fields; a choice destroys the node after
// calling `onChoice` once. Main thread.
#include <functional>
#include <string>

#include "native/service_window.h"

namespace engine {
class Button;
}

namespace native {

class ShareConfirm : public ServiceWindow {
 public:
  std::string title;
  std::string detail;
  std::function<void(bool share)> onChoice;

  void Awake() override;

  engine::Button* shareButton() const { return share_; }
  engine::Button* cancelButton() const { return cancel_; }

 private:
  void Finished(int result) override;

  engine::Button* share_ = nullptr;
  engine::Button* cancel_ = nullptr;
};

}  // namespace native
