#include "native/back_action.h"

#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "shell/back_button.h"

namespace native {

BackAction::~BackAction() { Close(); }

void BackAction::Open(std::function<void()> close) {
  Close();
  close_ = std::make_shared<std::function<void()>>(std::move(close));
  if (shell::BackButton::StackExists()) Push();
  loadedHandle_ = engine::SceneManager::sceneLoaded.Subscribe(
      [this](const std::string&, int buildIndex) { SceneLoaded(buildIndex); });
}

void BackAction::Push() {
  pushed_ = true;
  // The stack may outlive the window: the action holds only a weak reference to it.
  shell::BackButton::AddAction([weak = std::weak_ptr<std::function<void()>>(close_)] {
    if (auto close = weak.lock(); close && *close) (*close)();
  });
}

void BackAction::SceneLoaded(int buildIndex) {
  if (!close_ || !shell::BackButton::StackExists()) return;
  if (!pushed_ || buildIndex == shell::BackButton::menuScene) Push();
}

void BackAction::Close() {
  loadedHandle_.Reset();
  if (pushed_ && shell::BackButton::StackExists()) shell::BackButton::RemoveLastAction();
  pushed_ = false;
  close_.reset();
}

void BackAction::Update() {
  if (!close_ || pushed_) return;
  if (engine::Input::BackKeyDown()) {
    auto close = close_;  // the action may close this window
    if (*close) (*close)();
  }
}

}  // namespace native
