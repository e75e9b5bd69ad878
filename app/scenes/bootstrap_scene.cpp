#include "app/scenes/bootstrap_scene.h"

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace app {
namespace {

class OpenFirstAppScene : public engine::Component {
 public:
  void Start() override { engine::SceneManager::LoadScene(1); }
};

}  // namespace

void BuildBootstrapScene() {
  engine::Node::Create("CustomResourcesManager").AddComponent<OpenFirstAppScene>();
}

}  // namespace app
