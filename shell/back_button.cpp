#include "shell/back_button.h"

#include <algorithm>
#include <exception>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"

namespace shell {
namespace {

struct SharedState {
  bool exists = false;
  std::vector<Action> onBackPressed;
  bool wasCalled = false;
  double unlockAt = 0;  // unscaled seconds
};

SharedState& State() {
  static SharedState state;
  return state;
}

void LogEvent(const std::string& text) {
  if (BackButton::logEvents) engine::Log::Info(text);
}

}  // namespace

void BackButton::Awake() {
  SharedState& s = State();
  if (engine::SceneManager::ActiveSceneIndex() == menuScene) {
    s.exists = true;
    s.onBackPressed.clear();
    PushQuitAction();
  }
  if (buttonBack) subscriptions_.push_back(buttonBack->onClick.Subscribe([this] { ExecuteBackAction(); }));
  const std::size_t wired = std::min(buttonsStartScene.size(), sceneNames.size());
  for (std::size_t i = 0; i < wired; ++i) {
    if (!buttonsStartScene[i] || sceneNames[i].empty()) continue;
    subscriptions_.push_back(buttonsStartScene[i]->onClick.Subscribe([name = sceneNames[i]] { StartScene(name); }));
  }
  s.wasCalled = false;
}

void BackButton::Update() {
  SharedState& s = State();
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
  const Action top = s.onBackPressed.back();
  try {
    if (top) top();
  } catch (const std::exception& e) {
    engine::Log::Exception(std::string("Back action failed: ") + e.what());
  }
}

void BackButton::SetWasCalledFalse() { State().wasCalled = false; }

void BackButton::AddAction(Action action) {
  SharedState& s = State();
  if (!s.exists) {
    engine::Log::Warning("Check back button script. Exception has occurred when trying to add action to list");
    return;
  }
  s.onBackPressed.push_back(std::move(action));
  LogEvent("Added, total actions: " + std::to_string(s.onBackPressed.size()));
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

void BackButton::StartScene(const std::string& sceneName) {
  const int from = engine::SceneManager::ActiveSceneIndex();
  // An unknown scene is refused (and logged) by the scene manager; no way back is pushed then.
  if (!engine::SceneManager::LoadScene(sceneName)) return;
  AddAction([from] {
    RemoveLastAction();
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
