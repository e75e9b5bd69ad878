/*
 * Builds the consent panel and turns its buttons into a single result. Awake lays the text out
 * first, because the font size that fits decides the spacing of the line labels, then adds the
 * links and the two decision buttons. Accept and Decline pass 1 and 2 to Finish, while Retire
 * passes kDismissed; Finished translates that number into a handler call. A link reports through
 * onLink and leaves the window open.
 */
#include "native/consent_window.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

// The backdrop sits at kDepth, the panel at +1, texts and buttons at +2, and DialogButton puts its
// captions one higher still.
constexpr int kDepth = kOverlayDepth + 100;
constexpr float kWidth = 900;
constexpr float kHeight = 600;
constexpr float kRule = kHeight * 114 / 480;  // where the panel artwork's rule sits below the top
constexpr float kTextWidth = kWidth - 70;
constexpr float kTextTop = kHeight / 2 - kRule - 28;  // the first line's centre
constexpr float kTextBottom = -kHeight / 2 + 150;     // the last line's centre, above the links
constexpr int kMaxLines = 60;

struct TextLayout {
  std::vector<std::string> lines;
  int pixels = 0;
  float lineHeight = 0;
};

// Splits at line feeds and keeps empty pieces, so blank lines between paragraphs survive: "a\n\nb"
// gives "a", "", "b". Empty text gives one empty line, so the result has at least one element.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The paragraphs wrapped at the largest size from 15 px down to 12 px at which every line fits
// between the rule and the links; at 12 px what still does not fit is cut, ending in "…".
TextLayout Layout(const std::string& text) {
  TextLayout layout;
  for (int pixels : {15, 14, 13, 12}) {
    layout.pixels = pixels;
    layout.lineHeight = std::round(static_cast<float>(pixels) * 1.45f);
    // The +1 counts the first line, which sits on kTextTop itself. The span is 129.5 - (-150) =
    // 279.5: at 15 px the line height is 22, giving 12 + 1 = 13 rows; at 12 px it is 17, giving 17
    // rows.
    const auto rows = static_cast<std::size_t>((kTextTop - kTextBottom) / layout.lineHeight) + 1;
    layout.lines.clear();
    for (const std::string& paragraph : Lines(text)) {
      for (std::string& line : Lines(engine::WrapToWidth(paragraph, kTextWidth, static_cast<float>(pixels), kMaxLines)))
        layout.lines.push_back(std::move(line));
    }
    if (layout.lines.size() <= rows) break;
    if (pixels == 12) {
      layout.lines.resize(rows);
      layout.lines.back() += "…";
    }
  }
  return layout;
}

}  // namespace

// Reads title and text once, so both must be set before this runs.
void ConsentWindow::Awake() {
  Backdrop(node(), kDepth, 0.8f);
  engine::Node& panel = OverlayNode(node(), "ConsentPanel");
  OverlaySprite(panel, engine::Sprite::kDefaultAtlas, "SettingsPanel", {kWidth, kHeight}, kDepth + 1);
  panel.AddComponent<engine::BoxCollider>();
  OverlayText(panel, "ConsentTitle", title, {0, kHeight / 2 - kRule / 2}, 22, {kWidth - 60, 30}, kDepth + 2);
  // One label per line: labels do not wrap, and a short line should not be shrunk to the width of a
  // long one.
  const TextLayout layout = Layout(text);
  textPixels_ = layout.pixels;
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    auto& label = OverlayText(panel, "ConsentLine" + std::to_string(i), layout.lines[i],
                              {0, kTextTop - layout.lineHeight * static_cast<float>(i)}, layout.pixels,
                              {kTextWidth, layout.lineHeight}, kDepth + 2, kOverlayDim);
    label.alignment = engine::TextAlignment::Left;
  }

  const std::string linkCaptions[3] = {engine::Localization::Get("consent.policy", "Privacy policy"),
                                       engine::Localization::Get("consent.eula", "EULA"),
                                       engine::Localization::Get("consent.terms", "Terms of use")};
  for (int i = 0; i < 3; ++i) {
    engine::Button& button =
        DialogButton(panel, std::string("ConsentLink") + std::to_string(i), linkCaptions[i],
                     {-250.0f + 250.0f * static_cast<float>(i), -kHeight / 2 + 110}, 220, kDepth + 2);
    // The loop index doubles as the enum value, so linkCaptions must stay in the order Privacy,
    // Eula, Terms.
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

// The handlers are cleared before Finish, since Finished would otherwise call onDismissed.
void ConsentWindow::Retire() {
  onDecision = nullptr;
  onDismissed = nullptr;
  Finish(kDismissed);
}

// A dismissal is kept apart from a refusal: decision 2 reaches onDecision as false, a dismissal
// does not reach it at all.
void ConsentWindow::Finished(int decision) {
  if (decision == kDismissed) {
    if (onDismissed) onDismissed();
  } else if (onDecision) {
    onDecision(decision == 1);
  }
}

}  // namespace native
