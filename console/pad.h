#pragma once
// One sample pad: a tap plays its sample once; a hold of more than 0.8 s puts it into loop mode,
// in which the sample repeats (handed from the one-shot to the looping voice at the sample's end)
// until the next tap stops it. Needs an engine::AudioVoice (the pad's own voice, holding the
// sample as its clip), a sprite and a hit area on its node. Times are scaled run time in seconds.
// Main thread only.
#include <cstdint>
#include <string>

#include "console/pad_sample.h"
#include "engine/core/component.h"
#include "engine/input/pointer_handler.h"

namespace engine {
class AudioVoice;
class Sprite;
}  // namespace engine

namespace console {

class Pad : public engine::Component, public engine::PointerHandler, public PadSample {
 public:
  static constexpr double kHoldSeconds = 0.8;
  static constexpr double kOffDelay = 0.2;

  float timer = 0;  // run time of the press; 0 when not pressed
  bool statePress = false;
  bool stateLoop = false;
  int32_t padNum = 0;  // index of the sample in SoundPack::padSounds
  std::string off = "Pad";
  std::string on = "Pad pressed";
  std::string loop = "Pad loop";

  void Awake() override;
  void Update() override;
  void OnPress(bool pressed) override;

  void Press();
  void Release();
  void LoopPad();
  void OffPad();

  int PadNum() const override { return padNum; }

 private:
  void ShowSprite(const std::string& name);

  engine::AudioVoice* voice_ = nullptr;
  engine::Sprite* sprite_ = nullptr;
};

}  // namespace console
