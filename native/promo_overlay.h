#pragma once
// A full-screen house promotion (interstitial or rewarded): the promo's picture over a dimmed
// backdrop that takes the pointer, and a close button that works once the promo's minimum view
// time has passed (a countdown stands in its place until then). The back key closes it at any
// time. Clicking the picture reports a click (the owner opens the link). Timing runs on unscaled
// time, so it goes on while the app's time scale is 0. Built at Awake from `promo`; closing
// destroys the node. Main thread.
#include <functional>

#include "native/promo_catalog.h"
#include "native/service_window.h"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace native {

class PromoOverlay : public ServiceWindow {
 public:
  Promo promo;
  std::function<void()> onClick;
  // `watched`: the minimum view time had passed when it closed.
  std::function<void(bool watched)> onClosed;

  void Awake() override;
  void Update() override;

  // The back key, or the close button once it works.
  void Close();
  bool closeAvailable() const;
  engine::Button* closeButton() const { return closeButton_; }
  engine::Button* picture() const { return picture_; }

 private:
  void Back() override { Close(); }
  void Finished(int watched) override;
  double Elapsed() const;

  double openedAt_ = 0;
  engine::Button* closeButton_ = nullptr;
  engine::Button* picture_ = nullptr;
  engine::Label* countdown_ = nullptr;
};

}  // namespace native
