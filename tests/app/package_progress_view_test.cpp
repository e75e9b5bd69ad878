/*
 * Builds the progress view under a UI root and drives it purely by raising the downloader's static
 * events. The panel must start hidden, appear on progress, and copy each value to its bar or
 * label. Because those events outlive a scene, the test ends by replacing the scene and checking
 * that the view's subscriptions went with it.
 */
#include "app/scenes/package_progress_view.h"

#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/ui_root.h"
#include "framework/custom_resources_manager_asset_bundles.h"
#include "support/world.h"

namespace {

using Downloader = framework::CustomResourcesManagerAssetBundles;

TEST(PackageProgressViewTest, ShowsOnFirstProgressAndFollowsTheDownloadersTexts) {
  testing_support::World world;
  app::PackageProgressView* view = nullptr;
  world.Load([&] {
    engine::Node& root = engine::Node::Create("UI Root");
    root.AddComponent<engine::UiRoot>();
    view = &app::BuildPackageProgress(root);
  });
  world.Step();
  // A fatal check, since the pointers are dereferenced from here on.
  ASSERT_TRUE(view && view->panel && view->bar && view->speed && view->time);
  EXPECT_FALSE(view->panel->activeSelf());

  Downloader::loadingProgress.Raise(0.25f);
  Downloader::loadingSpeed.Raise("2 MB/s");
  Downloader::loadingTime.Raise("00:10");
  EXPECT_TRUE(view->panel->activeSelf());
  EXPECT_FLOAT_EQ(view->bar->value(), 0.25f);
  EXPECT_EQ(view->speed->text, "2 MB/s");
  EXPECT_EQ(view->time->text, "00:10");

  // The next scene takes the view away; the downloader's events have nobody left to reach.
  world.Load([] {});
  EXPECT_FALSE(Downloader::loadingProgress.HasSubscribers());
  EXPECT_FALSE(Downloader::loadingSpeed.HasSubscribers());
  EXPECT_FALSE(Downloader::loadingTime.HasSubscribers());
}

}  // namespace
