#pragma once
// One console button that acts by its node's name: "PlayBtn", "StopBtn", "PrevBtn", "NextBtn",
// "LoopBtn", "PresetBtn", "AutomixBtn", "RecBtn", "SaveBtn", "CanselBtn", "SynhBtn", "InfoBtn".
// The node's engine::Button (added when missing) runs OnClick on every click. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "console/click_hook.h"
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class Button;
class Node;
}  // namespace engine

namespace console {

class SoundPack;

class ButtonsControl : public engine::Component {
 public:
  // Toggle state: playing (play button), looping, automix on, recording.
  bool isPlaying = false;
  engine::Node* root = nullptr;  // "UI Root"
  engine::Node* disk = nullptr;  // the button's deck
  engine::Node* dopObj1 = nullptr;
  engine::Node* dopObj2 = nullptr;
  engine::Node* dopObj3 = nullptr;
  std::string off;
  std::string on;
  int32_t presetNum = 1;
  int32_t maxPresetNum = 12;

  void Awake() override;
  void OnDestroy() override;

  // Clicks the button as the pointer does (every click handler of the node's button runs).
  void Click();
  // The action of this button's name.
  void OnClick();

  // Shows sprite `name` on this button's node.
  void SetSprite(const std::string& name);

 private:
  void PlayBtn();
  void StopBtn();
  void PrevBtn();
  void NextBtn();
  void LoopBtn();
  void PresetBtn();
  void AfterPresetChange();
  void ReassignPads(const engine::Node& container, const SoundPack& pack, bool rows);
  void AutomixBtn();
  void RecBtn();
  void SaveBtn();
  void CanselBtn();
  void SynhBtn();
  void InfoBtn();

  ClickHook click_;
  // Lets a preset swap that finishes after this button is gone skip its follow-up.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace console
