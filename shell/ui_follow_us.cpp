/*
 * Builds a pop-up column of link buttons once, in Awake, and afterwards only shows or hides it.
 * The toggle, the backdrop, the links and the back key all lead to Open or Close, which keep three
 * things in step: showing_, the backdrop's hit area and the back action. Play then runs the three
 * tweens in the matching direction. Update closes the column when the toggle's hit area goes off.
 * The list of links has to be final before Awake, which reads it once.
 */
#include "shell/ui_follow_us.h"

#include <utility>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/json/json_value.h"
#include "engine/ui/anchor.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/collider.h"
#include "engine/ui/panel.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween_alpha.h"
#include "engine/ui/tween_scale.h"
#include "shell/back_button.h"

namespace shell {
namespace {

void Tint(engine::Button& button, engine::Color tint) {
  button.normalColor = button.pressedColor = button.disabledColor = tint;
}

engine::Sprite& AtlasSprite(engine::Node& node, const std::string& name, int depth) {
  auto& sprite = node.AddComponent<engine::Sprite>();
  sprite.atlas = UIFollowUs::kAtlas;
  sprite.spriteName = name;
  sprite.depth = depth;
  return sprite;
}

bool IsHttps(const std::string& address) { return address.rfind("https://", 0) == 0 && address.size() > 8; }

}  // namespace

// The order counts: Awake puts the first link farthest from the toggle.
std::vector<FollowUsLink> UIFollowUs::DefaultLinks() {
  return {{"https://twindeck.org/", "web"},
          {"https://www.youtube.com/@twindeck", "video"},
          {"https://mastodon.social/@twindeck", "social"}};
}

// A missing file gives the built-in links silently, a malformed one gives them with a warning. An
// empty array is valid and yields no links at all. Addresses are not checked here; Awake drops
// those that are not https.
std::vector<FollowUsLink> UIFollowUs::LinksFromData() {
  const auto text = engine::Resources::LoadText("FollowUs/links.json");
  if (!text) return DefaultLinks();
  engine::JsonValue root;
  if (!engine::JsonValue::Parse(*text, root) || !root.IsArray()) {
    engine::Log::Warning("UIFollowUs: FollowUs/links.json is not an array of links; the built-in links are used");
    return DefaultLinks();
  }
  std::vector<FollowUsLink> links;
  for (const auto& entry : root.Elements()) links.push_back({entry["address"].AsString(), entry["icon"].AsString()});
  return links;
}

void UIFollowUs::Awake() {
  // 1. The toggle is this node's own button. Depths here are global, so the pop-up's layers sit
  // around the toggle's depth (backdrop one below, links one above) instead of at -1, 0 and 1.
  toggle_ = GetComponent<engine::Button>();
  if (!toggle_) toggle_ = &node().AddComponent<engine::Button>();
  // The depth comes from the button's target, else from a widget on this node, else it is 0. A
  // toggle at depth 10 puts the backdrop at 9 and the links at 11.
  const auto* look = toggle_->target ? toggle_->target : GetComponent<engine::Widget>();
  const int depth = look ? look->depth : 0;

  // 2. The backdrop: a full-screen button that closes the column.
  backdrop_ = &engine::Node::Create("FollowUsBackdrop", &node());
  auto& fade = AtlasSprite(*backdrop_, "fade", depth - 1);
  fade.alpha = 0;
  backdrop_->AddComponent<engine::BoxCollider>();
  auto& backdropButton = backdrop_->AddComponent<engine::Button>();
  Tint(backdropButton, colorTint);
  backdropButton.duration = 0;
  backdropButton.onClick.SubscribeForever([this] { Close(); });
  backdrop_->AddComponent<engine::Anchor>().Stretch();
  // While closed the backdrop is invisible but still covers the screen, so its hit area must be
  // off or it would take the clicks meant for what lies below.
  backdropButton.collider()->SetEnabled(false);

  // 3. The column: five times as high as wide, above or below the toggle, centred on it.
  const bool below = popupSide == ListSide::Bottom;
  column_ = &engine::Node::Create("FollowUsColumn", &node());
  auto& columnWidget = column_->AddComponent<engine::Widget>();
  columnWidget.aspectMode = engine::AspectMode::BasedOnWidth;
  columnWidget.aspectRatio = kAspect;
  // The pivot is the edge that touches the toggle, so the column grows away from it as it scales
  // in.
  columnWidget.pivot = {0.5f, below ? 1.f : 0.f};
  column_->AddComponent<engine::Panel>().alpha = 0;
  column_->localScale = {0, 0};
  auto& columnAnchor = column_->AddComponent<engine::Anchor>();
  // The width is a share of the toggle's node, centred: popupWidth 0.5 spans 0.25 to 0.75, and 1
  // spans the full width.
  columnAnchor.left = {true, &node(), (1 - popupWidth) / 2, 0};
  columnAnchor.right = {true, &node(), (1 + popupWidth) / 2, 0};
  if (below) {
    columnAnchor.top = {true, &node(), 0, 0};
  } else {
    columnAnchor.bottom = {true, &node(), 1, 0};
  }

  // 4. One button per link, in fixed fifths of the column; the first is the farthest from the toggle.
  for (std::size_t index = 0; index < links.size(); ++index) {
    const FollowUsLink& link = links[index];
    if (!IsHttps(link.address)) {
      engine::Log::Warning("UIFollowUs: the link " + link.address + " is not an https address; it is left out");
      continue;
    }
    // Counts the refused links too, so a link left out leaves its slot empty and the others keep
    // their places.
    const float i = static_cast<float>(index + 1);
    engine::Node& button = engine::Node::Create("FollowUsLink" + std::to_string(index + 1), column_);
    AtlasSprite(button, link.icon, depth + 1);
    button.AddComponent<engine::BoxCollider>();
    auto& linkButton = button.AddComponent<engine::Button>();
    Tint(linkButton, colorTint);
    linkButton.normalSprite = link.icon;
    // Slots are measured from the column's lower edge. Link 1 takes 0 to 0.2 when the column hangs
    // below the toggle and 0.8 to 1 when it stands above. Five links fill the column.
    const float from = below ? (i - 1) * kAspect : (5 - i) * kAspect;
    button.AddComponent<engine::Anchor>().SetRelative(column_, 0, from, 1, from + kAspect);
    // The address is captured by value, so the handler does not depend on the links vector after
    // Awake.
    linkButton.onClick.SubscribeForever([this, address = link.address] {
      Close();
      engine::Device::OpenURL(address);
    });
    linkButtons_.push_back(&button);
  }

  // 5. The three animations, stopped.
  columnAlpha_ = &column_->AddComponent<engine::TweenAlpha>();
  columnAlpha_->from = 0;
  columnAlpha_->to = 1;
  columnScale_ = &column_->AddComponent<engine::TweenScale>();
  columnScale_->from = {0, 0};
  columnScale_->to = {1, 1};
  columnScale_->method = engine::Tweener::Method::EaseInOut;
  backdropAlpha_ = &backdrop_->AddComponent<engine::TweenAlpha>();
  backdropAlpha_->from = 0;
  backdropAlpha_->to = 1;
  for (engine::Tweener* t : {static_cast<engine::Tweener*>(columnAlpha_), static_cast<engine::Tweener*>(columnScale_),
                             static_cast<engine::Tweener*>(backdropAlpha_)})
    t->duration = kTweenSeconds;

  // 6. The toggle.
  toggle_->onClick.SubscribeForever([this] { Toggle(); });
}

void UIFollowUs::Update() {
  engine::Collider* catcher = backdrop_ ? backdrop_->GetComponent<engine::Collider>() : nullptr;
  if (!showing_) {
    // Something else may switch the hit area back on; EnableColliders in the full-screen banner
    // controller, for one, does so for a whole subtree. Checking each frame undoes that.
    if (catcher && catcher->enabled()) catcher->SetEnabled(false);
    return;
  }
  const engine::Collider* own = toggle_ ? toggle_->collider() : nullptr;
  if (own && !own->enabled()) Close();
}

void UIFollowUs::OnDestroy() {
  BackButton::RemoveAction(std::exchange(backAction_, 0));
  showing_ = false;
}

void UIFollowUs::Toggle() { showing_ ? Close() : Open(); }

void UIFollowUs::Open() {
  // A second Open would overwrite backAction_ and lose the first id; without a backdrop Awake has
  // not run yet.
  if (showing_ || !backdrop_) return;
  if (auto* button = backdrop_->GetComponent<engine::Button>()) button->collider()->SetEnabled(true);
  showing_ = true;
  Play(true);
  backAction_ = BackButton::AddAction([this] { Close(); });
}

// showing_ can be true only after Awake has built everything, so the backdrop and tweens need no
// null check here. It flips at once, while the tweens still run, so a tap during the fade already
// opens the column again.
void UIFollowUs::Close() {
  if (!showing_) return;
  if (auto* button = backdrop_->GetComponent<engine::Button>()) button->collider()->SetEnabled(false);
  showing_ = false;
  Play(false);
  BackButton::RemoveAction(std::exchange(backAction_, 0));
}

void UIFollowUs::Play(bool forward) {
  columnAlpha_->Play(forward);
  columnScale_->Play(forward);
  backdropAlpha_->Play(forward);
}

}  // namespace shell
