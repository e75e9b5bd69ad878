/*
 * Keeps one process-wide stack of back actions and runs its top entry when the back key or the
 * on-screen button is pressed. Loading the menu scene starts the stack with the quit action; until
 * then AddAction drops what it is given and a press quits the application. Running an action does
 * not pop it, so each action, or the window it closes, removes its own entry by id. A short lock
 * on unscaled time separates one key press from the next.
 */
#include "shell/back_button.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "engine/core/back_key_stack.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"

namespace shell {
namespace {

struct Entry {
  ActionId id = 0;
  Action action;
};

struct SharedState {
  bool exists = false;
  std::vector<Entry> onBackPressed;
  bool wasCalled = false;
  double unlockAt = 0;  // unscaled seconds
};

SharedState& State() {
  static SharedState state;
  return state;
}

// Outside SharedState so that an id stays unique across Forget.
ActionId lastId = 0;

// The stack as the windows below the shell see it.
class ShellBackKeyStack : public engine::BackKeyStack {
 public:
  bool Exists() const override { return BackButton::StackExists(); }
  Id Add(std::function<void()> action) override { return BackButton::AddAction(std::move(action)); }
  void Remove(Id id) override { BackButton::RemoveAction(id); }
  int MenuScene() const override { return BackButton::menuScene; }
};

void LogEvent(const std::string& text) {
  if (BackButton::logEvents) engine::Log::Info(text);
}

}  // namespace

void BackButton::Awake() {
  // Static, since the installed pointer must outlive this component and its scene.
  static ShellBackKeyStack installed;
  engine::BackKeyStack::Install(&installed);
  SharedState& s = State();
  if (engine::SceneManager::ActiveSceneIndex() == menuScene) {
    // Set before the quit action is pushed, since AddAction refuses while no stack exists.
    // Clearing drops entries left from earlier scenes, so the quit action is the bottom one again.
    s.exists = true;
    s.onBackPressed.clear();
    PushQuitAction();
  }
  if (buttonBack) subscriptions_.push_back(buttonBack->onClick.Subscribe([this] { ExecuteBackAction(); }));
  // Buttons and names pair up by index: three buttons with two names wire at most the first two.
  const std::size_t wired = std::min(buttonsStartScene.size(), sceneNames.size());
  for (std::size_t i = 0; i < wired; ++i) {
    if (!buttonsStartScene[i] || sceneNames[i].empty()) continue;
    subscriptions_.push_back(buttonsStartScene[i]->onClick.Subscribe([name = sceneNames[i]] { StartScene(name); }));
  }
  s.wasCalled = false;
}

void BackButton::Update() {
  SharedState& s = State();
  // A press at 10.0 s blocks the key until the first Update at 10.5 s or later; a key still held
  // then counts again. The lock is tested only here, so a click on buttonBack is not held back by
  // it.
  if (s.wasCalled && engine::Time::unscaledTime >= s.unlockAt) SetWasCalledFalse();
  // A press and release within one frame is a press too: it went down even if it is no longer held.
  const bool back = engine::Input::GetKey(engine::kBackKey) || engine::Input::GetKeyDown(engine::kBackKey);
  if (back && !s.wasCalled) ExecuteBackAction();
}

void BackButton::ExecuteBackAction() {
  SharedState& s = State();
  if (!s.exists) {
    engine::Log::Warning(
        "KIVO TEMPLATE WARNING: Check back button script. Exception has occurred when trying to execute back action "
        "to list");
    engine::Device::Quit();
    return;
  }
  // Locked before the action runs, so the lock stands even when the action throws.
  s.wasCalled = true;
  s.unlockAt = engine::Time::unscaledTime + kLockSeconds;
  if (s.onBackPressed.empty()) {
    // More pops than pushes: nothing is left to close, so the back key keeps its bottom meaning,
    // as it does before the stack exists.
    engine::Log::Warning("KIVO TEMPLATE WARNING: Back button list is empty; quitting");
    engine::Device::Quit();
    return;
  }
  LogEvent("Back pressed, action index = " + std::to_string(s.onBackPressed.size() - 1));
  // A copy: the action may pop itself.
  const Action top = s.onBackPressed.back().action;
  try {
    if (top) top();
  } catch (const std::exception& e) {
    engine::Log::Exception(std::string("Back action failed: ") + e.what());
  }
}

void BackButton::SetWasCalledFalse() { State().wasCalled = false; }

ActionId BackButton::AddAction(Action action) {
  SharedState& s = State();
  if (!s.exists) {
    engine::Log::Warning("Check back button script. Exception has occurred when trying to add action to list");
    return 0;
  }
  // Counting up first makes the first id 1, which leaves 0 free to mean no entry.
  s.onBackPressed.push_back({++lastId, std::move(action)});
  LogEvent("Added, total actions: " + std::to_string(s.onBackPressed.size()));
  return lastId;
}

void BackButton::RemoveLastAction() {
  SharedState& s = State();
  if (!s.exists) {
    engine::Log::Warning(
        "KIVO TEMPLATE WARNING: Check back button script. Exception has occurred when trying to remove action from "
        "list");
    return;
  }
  if (s.onBackPressed.empty()) {
    engine::Log::Warning("KIVO TEMPLATE WARNING: Back button list argument becomes zero or less");
    return;
  }
  s.onBackPressed.pop_back();
  LogEvent("Removed, total actions: " + std::to_string(s.onBackPressed.size()));
}

void BackButton::RemoveAction(ActionId id) {
  SharedState& s = State();
  // With entries 1, 2 and 3, removing 2 leaves 3 on top, so a window closing out of order does not
  // take another's entry.
  const auto it = std::find_if(s.onBackPressed.begin(), s.onBackPressed.end(),
                               [id](const Entry& e) { return id != 0 && e.id == id; });
  if (it == s.onBackPressed.end()) return;
  s.onBackPressed.erase(it);
  LogEvent("Removed, total actions: " + std::to_string(s.onBackPressed.size()));
}

void BackButton::StartScene(const std::string& sceneName) {
  const int from = engine::SceneManager::ActiveSceneIndex();
  // An unknown scene is refused (and logged) by the scene manager; no way back is pushed then.
  if (!engine::SceneManager::LoadScene(sceneName)) return;
  // The action needs the id that AddAction returns only after taking it, so both share a cell
  // filled in afterwards.
  auto id = std::make_shared<ActionId>(0);
  *id = AddAction([from, id] {
    // Popped before the scene loads; ExecuteBackAction runs a copy, so the captures outlive the
    // erased entry.
    RemoveAction(*id);
    engine::SceneManager::LoadScene(from);
  });
}

bool BackButton::StackExists() { return State().exists; }

std::size_t BackButton::ActionCount() { return State().onBackPressed.size(); }

bool BackButton::wasCalled() { return State().wasCalled; }

void BackButton::Forget() { State() = SharedState{}; }

void BackButton::PushQuitAction() {
  AddAction([] {
    engine::Log::Info("Action Quit");
    engine::Device::Quit();
  });
}

}  // namespace shell
