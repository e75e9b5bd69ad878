/*
 * Creates one node for the resources manager and a second for the UI root, which becomes the
 * parent passed to the package progress view.
 */
#include "app/scenes/bootstrap_scene.h"

#include "app/scenes/package_progress_view.h"
#include "engine/core/node.h"
#include "engine/ui/ui_root.h"
#include "framework/custom_resources_manager.h"

namespace app {

void BuildBootstrapScene() {
  engine::Node::Create("CustomResourcesManager").AddComponent<framework::CustomResourcesManager>();
  engine::Node& root = engine::Node::Create("UI Root");
  root.AddComponent<engine::UiRoot>();
  BuildPackageProgress(root);
}

}  // namespace app
