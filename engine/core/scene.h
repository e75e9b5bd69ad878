#pragma once
// Scenes: the build's scene list and the loaded scenes. Loads are applied at the end of the
// frame; the old scene's nodes are destroyed except those marked DontDestroyOnLoad, which live
// in the persistent scene. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"

namespace engine {

class Node;

class Scene {
 public:
  Scene(std::string name, int buildIndex);
  ~Scene();
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  std::vector<Node*> RootNodes() const;

 private:
  friend class Node;
  friend class SceneRuntime;
  friend class SceneManager;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<Node>> roots_;
};

using SceneBuilder = std::function<void()>;

class SceneManager {
 public:
  struct Entry {
    std::string name;
    SceneBuilder build;
  };
  // The build list: position in the list is the build index.
  static void SetBuildList(std::vector<Entry> scenes);
  static const std::vector<Entry>& BuildList();
  static int SceneCountInBuildSettings();

  // Asks for a load at the end of this frame; returns false (and logs) for an unknown scene.
  static bool LoadScene(int buildIndex);
  static bool LoadScene(std::string_view name);
  // Applies a pending load now: used by the engine at the end of the frame and by tests.
  static void ApplyPendingLoad();
  static bool HasPendingLoad();

  static Scene* ActiveScene();
  static Scene* PersistentScene();
  static std::string ActiveSceneName();
  static int ActiveSceneIndex();

  // Raised after a scene has been built and its components have awoken: name, build index.
  static Event<const std::string&, int> sceneLoaded;

  // Destroys every scene, the persistent one included (engine shutdown, test tear-down).
  static void UnloadAll();
};

}  // namespace engine
