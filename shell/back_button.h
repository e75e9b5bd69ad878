#pragma once
// The back key's one meaning everywhere: run the most recently registered back action. Every
// pop-up pushes the action that closes it when it opens and removes exactly that entry once when
// it closes (pop-ups do not always close in the order they opened); the bottom action, pushed
// when the scene at `menuScene` loads, quits. The stack and the lock flag are shared by every
// scene and outlive scene changes. Windows below the shell reach the stack through
// engine::BackKeyStack, which the first BackButton installs. Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class Button;
}

namespace shell {

using Action = std::function<void()>;
// Names one entry of the stack; 0 names none. Never reused within a run.
using ActionId = std::uint64_t;

class BackButton : public engine::Component {
 public:
  // The console: the launch scene at 1 stands before it and has no back key of its own.
  static constexpr int menuScene = 2;
  static constexpr bool logEvents = true;
  // How long a back action blocks the back key, in unscaled seconds (a paused game keeps it live).
  static constexpr double kLockSeconds = 0.5;

  // Set with the scene; each may be absent.
  engine::Button* buttonBack = nullptr;
  std::vector<engine::Button*> buttonsStartScene;
  std::vector<std::string> sceneNames;

  void Awake() override;
  void Update() override;

  // Runs the top action without popping it, then blocks the back key for kLockSeconds.
  void ExecuteBackAction();
  void SetWasCalledFalse();

  // Pushes `action`; 0 when it was dropped (no stack yet).
  static ActionId AddAction(Action action);
  // Pops the top action without running it.
  static void RemoveLastAction();
  // Removes the entry `id` wherever it stands; nothing when it is gone already (the menu scene
  // started the stack afresh) or `id` is 0.
  static void RemoveAction(ActionId id);
  // Loads `sceneName` and pushes an action that pops itself and reloads the current scene.
  static void StartScene(const std::string& sceneName);

  static bool StackExists();
  static std::size_t ActionCount();
  static bool wasCalled();
  // Forgets the stack and the lock, as before the menu scene first loaded (tests, shutdown).
  static void Forget();

 private:
  std::vector<engine::Subscription> subscriptions_;
  static void PushQuitAction();
};

}  // namespace shell
