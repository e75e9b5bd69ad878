/*
 * Builds the confirmation panel at Awake and turns every way of closing it into one yes or no:
 * SHARE finishes with 1, while CANCEL, the back key and destruction with the scene give
 * kDismissed, which onChoice receives as false.
 */
#include "native/share_confirm.h"

#include "engine/core/node.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/sprite.h"
#include "native/overlay_pieces.h"

namespace native {
namespace {

// 1200, so the panel's parts at 1201 and 1202 cover windows built at kOverlayDepth.
constexpr int kDepth = kOverlayDepth + 200;

}  // namespace

void ShareConfirm::Awake() {
  Backdrop(node(), kDepth, 0.7f);
  engine::Node& panel = OverlayNode(node(), "SharePanel");
  OverlaySprite(panel, engine::Sprite::kDefaultAtlas, "SettingsPanel", {440, 260}, kDepth + 1);
  panel.AddComponent<engine::BoxCollider>();
  OverlayText(panel, "ShareTitle", title, {0, 96}, 20, {380, 28}, kDepth + 2);
  OverlayText(panel, "ShareDetail", detail, {0, 30}, 15, {380, 22}, kDepth + 2, kOverlayDim);
  share_ = &DialogButton(panel, "ShareOk", "SHARE", {100, -80}, 170, kDepth + 2);
  share_->onClick.SubscribeForever([this] { Finish(1); });
  cancel_ = &DialogButton(panel, "ShareCancel", "CANCEL", {-100, -80}, 170, kDepth + 2);
  cancel_->onClick.SubscribeForever([this] { Finish(kDismissed); });
  OpenBackAction();
}

void ShareConfirm::Finished(int result) {
  if (onChoice) onChoice(result == 1);
}

}  // namespace native
