#include "shell/ui_loading_progress.h"

#include <utility>

#include "engine/core/node.h"
#include "engine/ui/anchor.h"
#include "engine/ui/tween_rotation.h"
#include "engine/ui/tween_scale.h"
#include "engine/ui/widget.h"
#include "shell/back_button.h"

namespace shell {

void UILoadingProgress::Awake() {
  setUp_ = true;
  if (closing_) {
    onCancel.Raise();
    engine::Node::Destroy(&node());
    return;
  }
  if (!scale) scale = GetComponent<engine::TweenScale>();
  if (mBackgroud) {
    auto* anchor = mBackgroud->GetComponent<engine::Anchor>();
    if (!anchor) anchor = &mBackgroud->node().AddComponent<engine::Anchor>();
    anchor->Stretch();
  }
  backAction_ = BackButton::AddAction([] {});  // dropped (and warned about) when there is no stack
  if (progress) progress->PlayForward();
  if (scale) {
    subscriptions_.push_back(scale->onFinished.Subscribe([this] { TweenFinished(); }));
    scale->PlayForward();
  }
}

void UILoadingProgress::TweenFinished() {
  if (scale->forward()) {
    // Only the opening run shows the dialog; the closing run ends it.
    if (!shown_ && !closing_) {
      shown_ = true;
      onShow.Raise();
    }
    return;
  }
  if (!closing_) return;
  onCancel.Raise();
  engine::Node::Destroy(&node());
}

void UILoadingProgress::OnCancel() {
  if (closing_) return;
  closing_ = true;
  if (!setUp_) return;
  BackButton::RemoveAction(std::exchange(backAction_, 0));
  if (!scale) {
    onCancel.Raise();
    engine::Node::Destroy(&node());
    return;
  }
  scale->PlayReverse();
}

void UILoadingProgress::OnDestroy() {
  // Destroyed without closing (its owner went): its back action must not outlive it.
  BackButton::RemoveAction(std::exchange(backAction_, 0));
}

}  // namespace shell
