#pragma once
// A deck's turntable, on the platter node ("RightDisk" or "LeftDisk") beside the deck's voice:
// press and drag to scratch, spin and needle while playing, end of track and the automix
// hand-over, the seven effect setters of the deck's mixer group and the crossfade volume.
// Angles in degrees counter-clockwise about the view axis, times in seconds, pointer positions in
// screen pixels (y upwards). Main thread only.
#include "engine/audio/mixer_group.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/input/pointer_handler.h"

namespace engine {
class Node;
}

namespace console {

class DiskControl : public engine::Component, public engine::PointerHandler {
 public:
  static constexpr float kStepDegrees = 5;  // one scratch step turns the platter this far
  // Links set with the scene.
  engine::Node* root = nullptr;         // "UI Root": MainControl and SoundPack
  engine::Node* loopBtn = nullptr;      // the deck's "LoopBtn"; its isPlaying is the loop flag
  engine::Node* anotherDisk = nullptr;  // the other deck's platter
  engine::Node* crossFade = nullptr;    // the "CrossFade" slider: 0 all left, 1 all right
  engine::Node* needle = nullptr;       // the tone arm

  // Song position (below 29) or loaded-track number (30 and up); at creation a 0 becomes the
  // deck's own first song (isLeft).
  int curSong = 0;
  bool isPlaying = false;
  bool isPressed = false;
  engine::Vec2 mousePos;  // press point, screen pixels, updated while scratching
  float povorot = 0;      // accumulated spin angle
  float moveFactor = 0;   // needle travel, 0 ... 15
  // The deck's output group ("Right" or "Left"), set with the scene; the deck's voice plays into
  // it and the effect setters write its exposed parameters.
  engine::MixerGroup mixer;
  float leftOrRight = -1;  // +1 on the left deck, -1 on the right deck
  int isLeft = 0;          // 1 on the left deck, 0 on the right deck
  bool enableAutomix = false;
  bool stateKostil = true;  // this deck may start the next automix hand-over
  bool stateOfMooveBack = false;
  float iPadOrIPhone = 0;  // needle offset from the screen shape: 5, 0 or -5

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  void OnPress(bool pressed) override;

  // A controller's jog wheel: held, the record stops as under a still finger; each step while it
  // is held turns the platter one scratch step, as a finger's drag does. Let go, the deck plays on.
  void HoldPlatter(bool held);
  void ScratchStep(bool forward);
  bool platterHeld() const { return jogHeld_; }

  void NeedleMove();
  // One automix step: the crossfader moves 0.01 towards the other deck.
  void ChangeCrossFade();

  // Knob values 0 ... 1 (clamped) to the deck's mixer parameters.
  void PitchEffect(float value);
  void FlangerEffect(float value);
  void EchoEffect(float value);
  void DistorEffect(float value);
  void LowEffect(float value);
  void MidEffect(float value);
  void HighEffect(float value);

  // Reading gives the crossfader's value; writing applies the crossfade law for crossfader value
  // `value` to this deck's voice and publishes "Left"/"Right" and "crossFadeState" (soon, see
  // SettingsStore::PublishFloat).
  float CrossFadeVol() const;
  void SetCrossFadeVol(float value);
  // The deck's volume slider reports a change of its value or of its mute; the voice follows at
  // once under the present crossfader value. The fader level is the stored "volumeLeft" or
  // "volumeRight", and 0 while the slider mutes the deck.
  void FaderChanged(bool muted);

 private:
  void Scratch();
  void Step(bool forward);
  void HoldStill();
  void EndOfTrack();
  void ForwardStep();
  void BackwardStep();
  void Release();
  void SetPitch(float pitch);
  bool LoopOn() const;

  float FaderLevel() const;

  engine::Subscription crossFadeSubscription_;
  engine::Node* subscribedSlider_ = nullptr;
  bool faderMuted_ = false;
  bool jogHeld_ = false;
  bool jogStepped_ = false;  // a jog step since the last frame
};

}  // namespace console
