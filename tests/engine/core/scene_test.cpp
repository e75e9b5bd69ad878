/*
 * Follows a scene change asked for in the middle of a frame: the old scene's nodes go, persistent
 * ones stay, and the new scene is built and announced. Requests for scenes that are not in the
 * list must be refused. Destroyed components are counted in a global, which the test clears before
 * it builds its world.
 */
#include "engine/core/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {

int g_destroyed = 0;

class Counted : public Component {
 public:
  void OnDestroy() override { ++g_destroyed; }
};

class LoadNextOnUpdate : public Component {
 public:
  // Takes the answer of LoadScene, so a refused request is tried again in the next frame and an
  // accepted one is not repeated.
  bool requested = false;
  void Update() override {
    if (!requested) requested = SceneManager::LoadScene("Second");
  }
};

TEST(SceneTest, LoadsAtTheEndOfTheFrameAndKeepsPersistentNodes) {
  g_destroyed = 0;
  World world;
  std::vector<std::string> loaded;
  // Subscribed before the list is loaded, or "First#0" would be missed.
  auto sub = SceneManager::sceneLoaded.Subscribe(
      [&](const std::string& n, int i) { loaded.push_back(n + "#" + std::to_string(i)); });
  world.LoadList({{"First",
                   [] {
                     Node::Create("Scratch").AddComponent<Counted>();
                     auto& keeper = Node::Create("Keeper");
                     keeper.AddComponent<Counted>();
                     Node::DontDestroyOnLoad(&keeper);
                     Node::Create("Loader").AddComponent<LoadNextOnUpdate>();
                   }},
                  {"Second", [] { Node::Create("Fresh"); }}});
  EXPECT_EQ(SceneManager::ActiveSceneName(), "First");
  world.Step(1);  // Update asks for the load; applied at this frame's end
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
  EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
  EXPECT_EQ(Node::Find("Scratch"), nullptr);
  EXPECT_NE(Node::Find("Keeper"), nullptr);
  EXPECT_NE(Node::Find("Fresh"), nullptr);
  EXPECT_EQ(g_destroyed, 1);  // Scratch went with its scene, Keeper stayed
  EXPECT_EQ(loaded, (std::vector<std::string>{"First#0", "Second#1"}));
  // The level clock starts again with the new scene, although a frame has already run.
  EXPECT_DOUBLE_EQ(Time::timeSinceLevelLoad, 0);
  sub.Reset();
}

TEST(SceneTest, UnknownScenesAreRefused) {
  World world;
  world.Load([] {});
  EXPECT_FALSE(SceneManager::LoadScene(7));
  EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
  EXPECT_FALSE(SceneManager::HasPendingLoad());
}

}  // namespace
