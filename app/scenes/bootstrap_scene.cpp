#include "app/scenes/bootstrap_scene.h"

#include "engine/core/node.h"
#include "framework/custom_resources_manager.h"

namespace app {

void BuildBootstrapScene() {
  engine::Node::Create("CustomResourcesManager").AddComponent<framework::CustomResourcesManager>();
}

}  // namespace app
