/*
 * Runs a window's close action on the back key, either through an entry on the app's back-key
 * stack or, while pushed_ is 0, by polling in Update. The two ways exclude each other, so one key
 * press is not handled twice. close_ being set is what marks the window as open.
 */
#include "native/back_action.h"

#include "engine/core/scene.h"
#include "engine/input/input.h"

namespace native {
namespace {

engine::BackKeyStack* Stack() {
  engine::BackKeyStack* stack = engine::BackKeyStack::Installed();
  return stack && stack->Exists() ? stack : nullptr;
}

}  // namespace

BackAction::~BackAction() { Close(); }

void BackAction::Open(std::function<void()> close) {
  Close();
  close_ = std::make_shared<std::function<void()>>(std::move(close));
  if (Stack()) Push();
  loadedHandle_ = engine::SceneManager::sceneLoaded.Subscribe(
      [this](const std::string&, int buildIndex) { SceneLoaded(buildIndex); });
}

void BackAction::Push() {
  // The stack may outlive the window: the action holds only a weak reference to it.
  pushed_ = Stack()->Add([weak = std::weak_ptr<std::function<void()>>(close_)] {
    if (auto close = weak.lock(); close && *close) (*close)();
  });
}

void BackAction::SceneLoaded(int buildIndex) {
  engine::BackKeyStack* stack = Stack();
  if (!close_ || !stack) return;
  // Either the stack has appeared since Open, or the menu scene has just emptied it and the old id
  // is void.
  if (!pushed_ || buildIndex == stack->MenuScene()) Push();
}

void BackAction::Close() {
  loadedHandle_.Reset();
  if (engine::BackKeyStack* stack = Stack(); pushed_ && stack) stack->Remove(pushed_);
  pushed_ = 0;
  close_.reset();
}

void BackAction::Update() {
  if (!close_ || pushed_) return;
  if (engine::Input::BackKeyDown()) {
    // The copy keeps the function alive while it runs, even when it calls Close and resets close_.
    auto close = close_;  // the action may close this window
    if (*close) (*close)();
  }
}

}  // namespace native
