#pragma once
// The consent window: a framed panel over a dimmed backdrop with the policy texts, three link
// buttons (privacy policy, EULA, terms of use) and Accept / Decline. The back key closes it
// without a decision. Built at Awake from the fields; a decision or the back key destroys the
// node after calling its handler. Main thread.
#include <functional>
#include <string>

#include "native/service_window.h"

namespace engine {
class Button;
}

namespace native {

class ConsentWindow : public ServiceWindow {
 public:
  enum class Link { Privacy, Eula, Terms };

  std::string title;
  std::string text;
  std::function<void(bool accepted)> onDecision;
  std::function<void()> onDismissed;
  std::function<void(Link)> onLink;

  void Awake() override;
  // Closes without a decision and without telling anyone (a window in another language replaces it).
  void Retire();

  engine::Button* acceptButton() const { return accept_; }
  engine::Button* declineButton() const { return decline_; }
  engine::Button* linkButton(Link link) const { return links_[static_cast<int>(link)]; }
  // The size the text was set at to fit the panel (15 px when it fits at full size).
  int textPixels() const { return textPixels_; }

 private:
  void Finished(int decision) override;  // 1 accepted, 2 declined, 0 dismissed

  engine::Button* accept_ = nullptr;
  engine::Button* decline_ = nullptr;
  engine::Button* links_[3] = {};
  int textPixels_ = 0;
};

}  // namespace native
