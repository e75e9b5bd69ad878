#pragma once
// Engine-internal bookkeeping behind nodes and components: deferred awakes, the destroy queue,
// delayed calls and routines, and the per-frame hook passes. Not for components. Main thread
// only: nothing here is locked, and workers reach the scene only through results the main thread
// collects.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

class Component;
class Node;
class Scene;

class SceneRuntime {
 public:
  // Scene and template builders nest; hooks of components created inside run when the outermost
  // builder returns.
  static void BeginBuild();
  static void EndBuild();
  static bool Building();
  static Scene* BuildingScene();
  static void SetBuildingScene(Scene* scene);

  static void OnComponentAttached(Component& c);
  // Awake (first time) and OnEnable for every component of `node`'s active subtree.
  static void Activate(Node& node);
  static void Deactivate(Node& node);

  // Any change to which components exist or which nodes are active; the hook passes reuse their
  // list of components until the next change.
  static void MarkStructureChanged();
  // Changes with every MarkStructureChanged: caches of the tree's shape compare it.
  static long StructureGeneration();

  static bool IsAlive(const Node* node);
  static void RegisterNode(Node* node);
  static void UnregisterNode(Node* node);

  static void QueueDestroy(Node* node);
  static void QueueDestroy(Component* component);
  static void FlushDestroyed();
  // OnDisable/OnDestroy for a whole subtree that is about to be deleted.
  static void NotifyDestroy(Node& node);
  static void NotifyDestroy(Component& c);

  // Hook passes over every loaded scene (persistent first, then the active scene).
  static void StartPass();
  static void FixedUpdatePass();
  static void UpdatePass();
  static void GuiPass();
  static void FocusPass(bool focused);
  static void PausePass(bool paused);

  static std::uint64_t AddTimer(Component* owner, std::function<void()> call, double delay, double repeat);
  static void CancelTimers(const Component* owner);
  static bool HasTimers(const Component* owner);
  static void TimerPass();

  static std::uint64_t AddRoutine(Component* owner, Routine::Handle handle);
  static void StopRoutine(const Component* owner, std::uint64_t id);
  static void StopRoutines(const Component* owner);
  static void RoutinePass(bool endOfFrame);

  // Drops every timer and routine (engine shutdown).
  static void Clear();

 private:
  static std::shared_ptr<const std::vector<Component*>> Snapshot();
  static void Wake(Component& c);
};

}  // namespace engine
