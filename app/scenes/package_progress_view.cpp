/*
 * Shows the downloader's progress on a panel that starts hidden. Subscriptions made in Awake carry
 * each reported value to the widgets, and the first progress event also brings the panel up. The
 * view sits on the root, not on the panel it hides, so it is not switched off along with it.
 */
#include "app/scenes/package_progress_view.h"

#include "app/scenes/scene_pieces.h"
#include "engine/core/node.h"
#include "engine/ui/progress_bar.h"
#include "framework/custom_resources_manager_asset_bundles.h"

namespace app {

using Downloader = framework::CustomResourcesManagerAssetBundles;

void PackageProgressView::Awake() {
  progressHandle_ = Downloader::loadingProgress.Subscribe([this](float p) {
    // Only progress reveals the panel; speed and time just update their labels, even while it is
    // hidden.
    if (panel && !panel->activeSelf()) panel->SetActive(true);
    if (bar) bar->SetValue(p);
  });
  speedHandle_ = Downloader::loadingSpeed.Subscribe([this](const std::string& s) {
    if (speed) speed->text = s;
  });
  timeHandle_ = Downloader::loadingTime.Subscribe([this](const std::string& t) {
    if (time) time->text = t;
  });
}

void PackageProgressView::OnDestroy() {
  // The events are static members of the downloader and the handlers capture `this`, so the
  // subscriptions must end with the view.
  progressHandle_.Reset();
  speedHandle_.Reset();
  timeHandle_.Reset();
}

PackageProgressView& BuildPackageProgress(engine::Node& root) {
  auto& view = root.AddComponent<PackageProgressView>();
  engine::Node& panel = Group(root, "Package Progress");
  Text(panel, "Title", "Loading content", {0, 60}, 30, kTextBright, 600, 3);
  engine::Node& track = Group(panel, "Bar");
  AddSprite(track, "", {600, 18}, 1).color = {0.2f, 0.23f, 0.28f, 1};
  engine::Node& fill = Group(track, "Fill");
  view.bar = &track.AddComponent<engine::ProgressBar>();
  engine::Sprite& fillSprite = AddSprite(fill, "", {600, 18}, 2);
  fillSprite.color = kCyan;
  view.bar->foreground = &fillSprite;
  view.speed = &Text(panel, "Speed", "", {-200, -40}, 22, kTextDim, 200, 3);
  view.time = &Text(panel, "Time", "", {200, -40}, 22, kTextDim, 200, 3);
  view.panel = &panel;
  panel.SetActive(false);
  return view;
}

}  // namespace app
