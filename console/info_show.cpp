/*
 * Runs the help tour as a chain of delayed calls: NextStep presents a button and its label,
 * CloseBtn takes them away and schedules the next step. With steps of 2 s the buttons open at 0
 * and 4 s and close at 2 and 6 s, the last label shows at 8 s and Finish runs at 10 s. EndTour
 * cuts the chain at whatever point it has reached.
 */
#include "console/info_show.h"

#include <utility>

#include "console/other_button_control.h"
#include "engine/core/node.h"
#include "engine/ui/panel.h"
#include "engine/ui/widget.h"
#include "shell/back_button.h"

namespace console {
namespace {

void SetOpacity(engine::Node* node, float alpha) {
  if (!node) return;
  if (auto* panel = node->GetComponent<engine::Panel>()) {
    panel->alpha = alpha;
  } else if (auto* widget = node->GetComponent<engine::Widget>()) {
    widget->alpha = alpha;
  }
}

void SetScale(OtherButtonControl* button, float scale) {
  if (button) button->node().localScale = {scale, scale};
}

}  // namespace

void InfoShow::InfoStart() {
  EndTour();
  running_ = true;
  if (shell::BackButton::StackExists()) backAction_ = shell::BackButton::AddAction([this] { EndTour(); });
  SetOpacity(bg, kBackdropOpacity);
  state = 1;
  NextStep();
}

void InfoShow::NextStep() {
  if (state > 2) {
    SetOpacity(labels[3], 1);
    Invoke([this] { CloseBtn(); }, kStepSeconds);
    return;
  }
  currentBtn = btns[state];
  if (currentBtn) currentBtn->Click();
  SetScale(currentBtn, kButtonScale);
  SetOpacity(labels[state], 1);
  Invoke([this] { CloseBtn(); }, kStepSeconds);
}

void InfoShow::CloseBtn() {
  if (state > 2) {
    Finish();
    return;
  }
  if (currentBtn) currentBtn->Click();
  SetScale(currentBtn, 1);
  SetOpacity(labels[state], 0);
  state += 1;
  Invoke([this] { NextStep(); }, kStepSeconds);
}

void InfoShow::EndTour() {
  if (!running_) return;
  // The pending step goes first, or it would still click a button after the tour has ended.
  CancelInvoke();
  if (state <= 2) {
    // Click toggles, so in the pause between two steps, when the panel is already closed, it would
    // open it again.
    if (currentBtn && currentBtn->state) currentBtn->Click();
    SetScale(currentBtn, 1);
    SetOpacity(labels[state], 0);
  }
  Finish();
}

void InfoShow::Finish() {
  SetOpacity(labels[3], 0);
  SetOpacity(bg, 0);
  state = 3;
  if (!running_) return;
  running_ = false;
  shell::BackButton::RemoveAction(std::exchange(backAction_, 0));
}

}  // namespace console
