/*
 * Builds a promotion window once at Awake and then refreshes its close button and countdown each
 * frame. Both depend on the unscaled time since Awake, so promo must be filled in before the
 * component wakes. A picture click is passed to onClick and does not finish the window here, while
 * the close button and the back key both reach Close, and the base class carries the result back
 * through Finished to onClosed.
 */
#include "native/promo_overlay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_canvas.h"
#include "native/overlay_pieces.h"

namespace native {
namespace {

// The picture fills at most this share of the screen, keeping its shape.
constexpr float kScreenShare = 0.88f;
constexpr float kCloseSize = 56;

}  // namespace

void PromoOverlay::Awake() {
  openedAt_ = engine::Time::unscaledTime;
  Backdrop(node(), kOverlayDepth, 0.88f);

  engine::Node& pictureNode = OverlayNode(node(), "PromoPicture");
  auto& art = OverlaySprite(pictureNode, PromoCatalog::kFolder, promo.image, {}, kOverlayDepth + 1);
  engine::Vec2 size = art.NativeSize();
  // A picture without a usable size gets a default shape, which also keeps the divisions below
  // from dividing by zero. On a 1280 by 720 canvas, 1000 by 560 has room for 1126.4 by 633.6, so
  // fit is the smaller of 1.1264 and about 1.131, and the picture is enlarged to 1126.4 by about
  // 630.8.
  if (size.x <= 0 || size.y <= 0) size = {1000, 560};
  const engine::Vec2 room = engine::UiCanvas::Size() * kScreenShare;
  const float fit = std::min(room.x / size.x, room.y / size.y);
  art.SetSize(size.x * fit, size.y * fit);
  pictureNode.AddComponent<engine::BoxCollider>();
  picture_ = &pictureNode.AddComponent<engine::Button>();
  picture_->pressedColor = picture_->normalColor;
  picture_->onClick.SubscribeForever([this] {
    if (!finished() && onClick) onClick();
  });

  if (!promo.title.empty())
    OverlayText(pictureNode, "PromoTitle", promo.title, {0, -art.height / 2 + 72}, 28, {art.width * 0.8f, 36},
                kOverlayDepth + 2);
  if (!promo.text.empty())
    OverlayText(pictureNode, "PromoText", promo.text, {0, -art.height / 2 + 34}, 18, {art.width * 0.8f, 24},
                kOverlayDepth + 2, kOverlayDim);

  const engine::Vec2 corner{art.width / 2 - kCloseSize * 0.7f, art.height / 2 - kCloseSize * 0.7f};
  engine::Node& closeNode = OverlayNode(node(), "PromoClose", corner);
  OverlaySprite(closeNode, PromoCatalog::kFolder, "PromoClose", {kCloseSize, kCloseSize}, kOverlayDepth + 2);
  closeNode.AddComponent<engine::BoxCollider>();
  closeButton_ = &closeNode.AddComponent<engine::Button>();
  closeButton_->onClick.SubscribeForever([this] {
    if (closeAvailable()) Close();
  });
  countdown_ = &OverlayText(closeNode, "PromoCountdown", "", {}, 22, {kCloseSize, kCloseSize}, kOverlayDepth + 3);

  OpenBackAction();
  Update();
}

double PromoOverlay::Elapsed() const { return engine::Time::unscaledTime - openedAt_; }

bool PromoOverlay::closeAvailable() const { return !finished() && Elapsed() + 1e-9 >= promo.minViewSeconds; }

void PromoOverlay::Update() {
  if (finished()) return;
  const bool available = closeAvailable();
  // Hidden, not disabled, during the countdown: its hit area stays, so an early tap never falls
  // through to the picture and opens the link.
  if (closeButton_ && closeButton_->target) closeButton_->target->alpha = available ? 1.f : 0.f;
  if (countdown_) {
    // With a 3 second minimum, 0.2 s elapsed leaves 2.8, shown as 3, and 2.5 s elapsed shows 1.
    const int left = static_cast<int>(std::ceil(promo.minViewSeconds - Elapsed() - 1e-9));
    countdown_->text = available ? "" : std::to_string(std::max(left, 1));
  }
  ServiceWindow::Update();
}

// The result is settled before Finish sets the finished flag, after which closeAvailable is always
// false.
void PromoOverlay::Close() { Finish(closeAvailable() ? 1 : kDismissed); }

void PromoOverlay::Finished(int watched) {
  if (onClosed) onClosed(watched == 1);
}

}  // namespace native
