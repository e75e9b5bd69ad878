#include "native/consent_window.h"

#include "engine/core/node.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/localization.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_fit.h"
#include "native/overlay_pieces.h"

namespace native {
namespace {

constexpr int kDepth = kOverlayDepth + 100;
constexpr float kWidth = 780;
constexpr float kHeight = 480;  // the panel artwork's rule sits 114 px below the top at this size

}  // namespace

void ConsentWindow::Awake() {
  Backdrop(node(), kDepth, 0.8f);
  engine::Node& panel = OverlayNode(node(), "ConsentPanel");
  OverlaySprite(panel, engine::Sprite::kDefaultAtlas, "SettingsPanel", {kWidth, kHeight}, kDepth + 1);
  panel.AddComponent<engine::BoxCollider>();
  OverlayText(panel, "ConsentTitle", title, {0, kHeight / 2 - 58}, 22, {kWidth - 60, 30}, kDepth + 2);
  // One label per line: labels do not wrap, and a short line should not be shrunk to the width of a
  // long one. A packaged text keeps its own lines; a longer line (a translated message) is wrapped.
  std::string lines;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (start > 0) lines += '\n';
    lines += engine::WrapToWidth(text.substr(start, end - start), kWidth - 70, 15, 8);
    start = end + 1;
  }
  std::size_t start = 0;
  int line = 0;
  while (start <= lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    const std::string row = lines.substr(start, end - start);
    auto& label = OverlayText(panel, "ConsentLine" + std::to_string(line), row,
                              {0, kHeight / 2 - 150 - 22.0f * static_cast<float>(line)}, 15, {kWidth - 70, 20},
                              kDepth + 2, kOverlayDim);
    label.alignment = engine::TextAlignment::Left;
    ++line;
    start = end + 1;
  }

  const std::string linkCaptions[3] = {engine::Localization::Get("consent.policy", "Privacy policy"),
                                       engine::Localization::Get("consent.eula", "EULA"),
                                       engine::Localization::Get("consent.terms", "Terms of use")};
  for (int i = 0; i < 3; ++i) {
    engine::Button& button =
        DialogButton(panel, std::string("ConsentLink") + std::to_string(i), linkCaptions[i],
                     {-230.0f + 230.0f * static_cast<float>(i), -kHeight / 2 + 110}, 200, kDepth + 2);
    const Link link = static_cast<Link>(i);
    button.onClick.SubscribeForever([this, link] {
      if (!finished() && onLink) onLink(link);
    });
    links_[i] = &button;
  }
  accept_ = &DialogButton(panel, "ConsentAccept", engine::Localization::Get("consent.accept", "Accept"),
                          {130, -kHeight / 2 + 44}, 200, kDepth + 2);
  accept_->onClick.SubscribeForever([this] { Finish(1); });
  decline_ = &DialogButton(panel, "ConsentDecline", engine::Localization::Get("consent.decline", "Decline"),
                           {-130, -kHeight / 2 + 44}, 200, kDepth + 2);
  decline_->onClick.SubscribeForever([this] { Finish(2); });
  OpenBackAction();
}

void ConsentWindow::Retire() {
  onDecision = nullptr;
  onDismissed = nullptr;
  Finish(kDismissed);
}

void ConsentWindow::Finished(int decision) {
  if (decision == kDismissed) {
    if (onDismissed) onDismissed();
  } else if (onDecision) {
    onDecision(decision == 1);
  }
}

}  // namespace native
