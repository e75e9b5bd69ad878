/*
 * Holds the build list, the active scene and the persistent scene, and carries out scene changes
 * in two steps. LoadScene only records an index; ApplyPendingLoad later destroys the active scene,
 * creates the new one, runs its builder and wakes its components. The persistent scene outlives
 * these loads and is destroyed in UnloadAll.
 */
#include "engine/core/scene.h"

#include <optional>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene_runtime.h"
#include "engine/core/time.h"

namespace engine {
namespace {

struct SceneState {
  std::vector<SceneManager::Entry> buildList;
  std::unique_ptr<Scene> active;
  std::unique_ptr<Scene> persistent;
  std::optional<int> pending;
};

SceneState& State() {
  static SceneState state;
  return state;
}

// Runs the destroy hooks over the whole scene before releasing its nodes, so a hook can still
// reach other nodes of the scene.
void DestroyScene(std::unique_ptr<Scene>& scene) {
  if (!scene) return;
  for (auto& root : scene->RootNodes()) SceneRuntime::NotifyDestroy(*root);
  scene.reset();
}

}  // namespace

Event<const std::string&, int> SceneManager::sceneLoaded;

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
// Defined here, where Node is a complete type, because the unique_ptr members need that to delete
// the nodes.
Scene::~Scene() = default;

std::vector<Node*> Scene::RootNodes() const {
  std::vector<Node*> out;
  out.reserve(roots_.size());
  for (auto& r : roots_) out.push_back(r.get());
  return out;
}

void SceneManager::SetBuildList(std::vector<Entry> scenes) { State().buildList = std::move(scenes); }

const std::vector<SceneManager::Entry>& SceneManager::BuildList() { return State().buildList; }

int SceneManager::SceneCountInBuildSettings() { return static_cast<int>(State().buildList.size()); }

bool SceneManager::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= SceneCountInBuildSettings()) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not in the build list");
    return false;
  }
  // A second request before the load is applied replaces the first.
  State().pending = buildIndex;
  return true;
}

bool SceneManager::LoadScene(std::string_view name) {
  const auto& list = State().buildList;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].name == name) return LoadScene(static_cast<int>(i));
  Log::Error("Scene '" + std::string(name) + "' is not in the build list");
  return false;
}

bool SceneManager::HasPendingLoad() { return State().pending.has_value(); }

void SceneManager::ApplyPendingLoad() {
  auto& s = State();
  if (!s.pending) return;
  const int index = *s.pending;
  // Cleared before any hook or builder runs, so a LoadScene made from one of them is kept for the
  // next call.
  s.pending.reset();
  PersistentScene();
  DestroyScene(s.active);
  // Frees the routines and timers flagged while the old scene was destroyed and handles whatever
  // its hooks queued.
  SceneRuntime::FlushDestroyed();
  const Entry& entry = s.buildList[index];
  s.active = std::make_unique<Scene>(entry.name, index);
  Time::timeSinceLevelLoad = 0;
  // Holds back Awake until EndBuild, so components wake once the whole scene has been built.
  SceneRuntime::BeginBuild();
  Scene* previous = SceneRuntime::BuildingScene();
  SceneRuntime::SetBuildingScene(s.active.get());
  try {
    if (entry.build) entry.build();
  } catch (const std::exception& e) {
    // The load still completes: whatever was built before the exception is woken and sceneLoaded
    // is raised.
    Log::Exception("Building scene '" + entry.name + "' failed: " + e.what());
  }
  SceneRuntime::SetBuildingScene(previous);
  SceneRuntime::EndBuild();
  sceneLoaded.Raise(entry.name, index);
}

Scene* SceneManager::ActiveScene() { return State().active.get(); }

Scene* SceneManager::PersistentScene() {
  auto& s = State();
  if (!s.persistent) s.persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
  return s.persistent.get();
}

std::string SceneManager::ActiveSceneName() { return State().active ? State().active->name() : std::string(); }

int SceneManager::ActiveSceneIndex() { return State().active ? State().active->buildIndex() : -1; }

void SceneManager::UnloadAll() {
  auto& s = State();
  s.pending.reset();
  DestroyScene(s.active);
  DestroyScene(s.persistent);
  SceneRuntime::FlushDestroyed();
  SceneRuntime::Clear();
}

}  // namespace engine
