/*
 * Runs one deck's platter: scratching, spin, needle, end of track, effects and volume. Update
 * first handles the end of the track, then either the jog wheel or the pointer; both scratch
 * through Step, which moves the voice and turns the artwork. FixedUpdate spins the platter and
 * moves the needle while the deck plays untouched. The decks differ by isLeft, which also picks
 * their songs: one deck has the odd positions of the pack, the other the even ones.
 */
#include "console/disk_control.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/buttons_control.h"
#include "console/crossfade_law.h"
#include "console/main_control.h"
#include "console/sound_pack.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene_runtime.h"
#include "engine/input/input.h"
#include "engine/store/settings_store.h"
#include "engine/ui/circle_collider.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"

namespace console {
namespace {

// How far one scratch step moves the song, forward or back.
constexpr float kStepSeconds = 0.1f;
constexpr float kSpinDegrees = 1.5f;
constexpr float kForwardPitch = 1.5f;
constexpr float kBackwardPitch = 0.2f;
constexpr float kNeedleTravel = 15;

engine::Slider* SliderOf(engine::Node* node) { return node ? node->GetComponent<engine::Slider>() : nullptr; }

}  // namespace

void DiskControl::Awake() {
  // Before anything is played a deck's current song is its own first one: position 1 on the left
  // deck, so that next, previous and the automix keep to the deck's own songs from the start.
  if (curSong == 0) curSong = isLeft;
  if (!crossFade) crossFade = engine::Node::Find("CrossFade");
  if (auto* slider = SliderOf(crossFade)) {
    crossFadeSubscription_ = slider->onChange.Subscribe([this](float x) { SetCrossFadeVol(x); });
    // Remembered apart from crossFade so that OnDestroy can ask whether the very node subscribed
    // to is still alive.
    subscribedSlider_ = crossFade;
  } else {
    engine::Log::Warning("DiskControl '" + node().name + "': no crossfader slider to follow");
  }

  // The platter is pressed through its hit area: a circle over its artwork when the scene gave none.
  if (!GetComponent<engine::Collider>()) {
    auto& circle = node().AddComponent<engine::CircleCollider>();
    if (const auto* art = GetComponent<engine::Sprite>()) circle.radius = art->width / 2;
  }

  auto* voice = GetComponent<engine::AudioVoice>();
  // The group is filled in from whichever side has a named one: the voice's goes to mixer, or
  // mixer's to the voice. The effects write to mixer, so they are heard on this voice only if both
  // are the same group.
  if (voice && mixer.name().empty()) mixer = voice->outputGroup();
  if (voice && voice->outputGroup().name().empty() && !mixer.name().empty()) voice->SetOutputGroup(mixer);

  const engine::Node* background = engine::Node::Find("MainBackground");
  const auto* sprite = background ? background->GetComponent<engine::Sprite>() : nullptr;
  // This has to stay the last part of Awake, because it returns early and leaves iPadOrIPhone as
  // it was.
  if (!sprite || sprite->height <= 0) {
    engine::Log::Warning("DiskControl '" + node().name + "': no \"MainBackground\" sprite for the screen shape");
    return;
  }
  // Compared in single precision so that a shape of exactly 1.7 counts as not above it.
  const float r = sprite->width / sprite->height;
  // A 16:9 background (1.78) gives 5, 3:2 (1.5) gives 0 and 4:3 (1.33) gives -5; NeedleMove
  // subtracts this from the needle's angle.
  if (r > 1.7f) {
    iPadOrIPhone = 5;
  } else if (r > 1.4f && r < 1.7f) {
    iPadOrIPhone = 0;
  } else {
    iPadOrIPhone = -5;
  }
}

// The store may hold the state of an earlier run, and the voice starts at full volume: the law
// and the real play state hold from the first frame.
void DiskControl::Start() {
  SetCrossFadeVol(CrossFadeVol());
  MainControl::PublishState(&node(), isPlaying);
}

void DiskControl::OnDestroy() {
  if (!subscribedSlider_ || !engine::SceneRuntime::IsAlive(subscribedSlider_)) return;
  crossFadeSubscription_.Reset();
  subscribedSlider_ = nullptr;
}

void DiskControl::OnPress(bool pressed) {
  if (pressed) {
    isPressed = true;
    // The first Scratch measures from the point of the press, not from where an earlier scratch
    // ended.
    mousePos = engine::Input::PointerScreenPosition();
  } else {
    Release();
  }
}

// Undoes the scratch pitch and restarts the voice that HoldStill may have paused. stateOfMooveBack
// skips the restart after BackwardStep has already released the record at the start of the first
// song.
void DiskControl::Release() {
  isPressed = false;
  SetPitch(1);
  if (isPlaying && !stateOfMooveBack)
    if (auto* voice = GetComponent<engine::AudioVoice>()) voice->Play();
}

void DiskControl::Update() {
  EndOfTrack();
  // The wheel is tested before isPressed because HoldPlatter sets both; otherwise Scratch would
  // read the pointer and work against the wheel.
  if (jogHeld_) {
    // A wheel held still holds the record still, as a finger does.
    if (!jogStepped_) HoldStill();
    // Cleared each frame, so a frame without a ScratchStep pauses the voice.
    jogStepped_ = false;
  } else if (isPressed) {
    Scratch();
  }
}

void DiskControl::HoldPlatter(bool held) {
  // Repeated calls with the same value change nothing, so a wheel may report its touch more than
  // once.
  if (held == jogHeld_) return;
  jogHeld_ = held;
  jogStepped_ = false;
  if (held) {
    isPressed = true;
    HoldStill();
  } else {
    Release();
  }
}

void DiskControl::ScratchStep(bool forward) {
  stateOfMooveBack = false;
  jogStepped_ = true;
  Step(forward);
}

// One platter step in either direction.
void DiskControl::Step(bool forward) {
  // A stopped deck's platter still turns under the hand, but its voice is not moved.
  if (isPlaying) forward ? ForwardStep() : BackwardStep();
  povorot += forward ? -kStepDegrees : kStepDegrees;
  node().localRotation = povorot;
}

void DiskControl::HoldStill() {
  if (!isPlaying) return;
  SetPitch(1);
  if (auto* voice = GetComponent<engine::AudioVoice>()) voice->Pause();
}

void DiskControl::Scratch() {
  stateOfMooveBack = false;
  const float width = static_cast<float>(engine::Device::ScreenWidth());
  // The platter's centre as a share of the screen width: on a screen 1000 wide, 185 for the left
  // deck and 816 for the right.
  const float centre = (isLeft == 1 ? 0.185f : 0.816f) * width;

  // Only the sign of the movement counts.
  auto step = [&](bool forward, engine::Vec2 pointer) {
    mousePos = pointer;
    Step(forward);
  };

  const engine::Vec2 pointer = engine::Input::PointerScreenPosition();
  // Right of the centre a falling y turns the record forward, left of it a rising y does, as on
  // opposite sides of one turning disc.
  if (mousePos.x > centre) {
    const float dy = mousePos.y - pointer.y;
    if (dy > 0) {
      step(true, pointer);
    } else if (dy < 0) {
      step(false, pointer);
    } else {
      HoldStill();
    }
  }
  if (mousePos.x < centre) {
    const float dy = mousePos.y - pointer.y;
    if (dy < 0) {
      step(true, pointer);
    } else if (dy > 0) {
      step(false, pointer);
    } else {
      HoldStill();
    }
  }
}

void DiskControl::ForwardStep() {
  auto* voice = GetComponent<engine::AudioVoice>();
  if (!voice) return;
  // HoldStill may have paused the voice in an earlier frame, so each step starts it again.
  voice->Play();
  SetPitch(kForwardPitch);
  if (isLeft == 1) {
    voice->SetTime(voice->time() + kStepSeconds);
    return;
  }
  const double length = voice->clip() ? voice->clip()->length() : 0.0;
  // Only the right deck scratches on into the next track: with a song of 180 s, steps from 179.8 s
  // on call NextTrack. The left deck returned above.
  if (voice->time() < length - 0.2) {
    voice->SetTime(voice->time() + kStepSeconds);
  } else if (auto* main = root ? root->GetComponent<MainControl>() : nullptr) {
    main->NextTrack(&node(), curSong);
  }
}

void DiskControl::BackwardStep() {
  auto* voice = GetComponent<engine::AudioVoice>();
  if (!voice) return;
  voice->Play();
  SetPitch(kBackwardPitch);
  if (isLeft == 1) {
    // The left deck stops at the start of its song: within the first 0.1 s there is no seek.
    if (voice->time() > kStepSeconds) voice->SetTime(voice->time() - kStepSeconds);
    return;
  }
  if (voice->time() > 0.2) {
    voice->SetTime(voice->time() - kStepSeconds);
  } else if (curSong < 1) {
    // Release comes before the flag is set, so the voice plays on from the start. When the hand
    // then lifts, the flag keeps Release from calling Play again.
    Release();
    stateOfMooveBack = true;
  } else if (auto* main = root ? root->GetComponent<MainControl>() : nullptr) {
    main->PrevTrack(&node(), curSong);
    // The length is read after PrevTrack, and the voice is put near the end so that the backward
    // scratch carries on from there.
    if (voice->clip()) voice->SetTime(voice->clip()->length() - kStepSeconds);
  }
}

void DiskControl::FixedUpdate() {
  // The needle waits during a scratch too, and catches up once the platter is let go.
  if (isPressed || !isPlaying) return;
  povorot -= kSpinDegrees;
  node().localRotation = povorot;
  NeedleMove();
}

// Places the needle by how much of the deck's whole programme has been played: its songs in the
// pack plus the added files.
void DiskControl::NeedleMove() {
  const auto* pack = root ? root->GetComponent<SoundPack>() : nullptr;
  const auto* voice = GetComponent<engine::AudioVoice>();
  if (!pack || !pack->songs || !voice || !needle) return;
  // An added file whose length is still being measured: the programme length is not known yet.
  if (pack->durationLoadTrack.size() < pack->pathLoadTrack.size()) return;

  const auto& songs = *pack->songs;
  const int count = static_cast<int>(songs.size());
  auto songLength = [&](int position) {
    return position >= 0 && position < count && songs[position] ? songs[position]->length() : 0.0;
  };
  double deckSum = 0;
  // Songs of the two decks alternate, so with 8 songs isLeft 1 sums positions 1, 3, 5 and 7, and
  // isLeft 0 sums 0, 2, 4 and 6.
  for (int k = 0; k < count / 2; ++k) deckSum += songLength(isLeft + 2 * k);
  double addedSum = 0;
  for (float d : pack->durationLoadTrack) addedSum += d;
  const double total = deckSum + addedSum;
  if (total <= 0) return;

  double behind = 0;
  // A position past the pack means an added file, taken to be the last one: everything before it
  // counts as played.
  if (!pack->durationLoadTrack.empty() && curSong > count) {
    behind = deckSum + addedSum - pack->durationLoadTrack.back();
  } else {
    // At curSong 5 on the left deck this adds songs 1 and 3.
    for (int k = 0; k < curSong / 2; ++k) behind += songLength(isLeft + 2 * k);
  }
  // With 300 s behind, 60 s into the song and a total of 720 s, this is 0.5 * 15 = 7.5; at an
  // offset of 5 the needle turns by 2.5 times leftOrRight.
  moveFactor = static_cast<float>((behind + voice->time()) / total * kNeedleTravel);
  if (moveFactor < kNeedleTravel) needle->localRotation = leftOrRight * (moveFactor - iPadOrIPhone);
}

// Decides by the played share of the song whether to hand over to the other deck (automix) or go
// on to this deck's next track. A looping deck does neither.
void DiskControl::EndOfTrack() {
  auto* voice = GetComponent<engine::AudioVoice>();
  if (!voice || !voice->clip() || LoopOn()) return;
  const double length = voice->clip()->length();
  if (length <= 0) return;
  const double p = voice->time() / length;
  auto* main = root ? root->GetComponent<MainControl>() : nullptr;

  if (enableAutomix) {
    if (stateKostil && p > 0.7) {
      // A latch: it lets the handover start once per track. The other deck's latch is set below,
      // so that it can hand back later.
      stateKostil = false;
      auto* other = anotherDisk ? anotherDisk->GetComponent<DiskControl>() : nullptr;
      if (other) {
        other->stateKostil = true;
        if (main) main->NextTrack(anotherDisk, other->curSong);
      }
      // A hundred steps span the last 30 % of this track.
      InvokeRepeating([this] { ChangeCrossFade(); }, 0, length * 0.3 / 100);
    }
    if (p > 0.99) {
      // Pausing once is enough: the play state is not re-published every frame.
      if (isPlaying && main) main->PauseDisk(&node(), voice);
      // Ends the repeated crossfader steps, which began at 70 %. For a track of 200 s they come
      // 0.6 s apart.
      CancelInvoke();
    }
    return;
  }
  if (p > 0.99 && main) main->NextTrack(&node(), curSong);
  // Also stops a fade that was still running when automix was switched off.
  CancelInvoke();
}

void DiskControl::ChangeCrossFade() {
  // The sign of leftOrRight gives the direction; a hundred steps of 0.01 cross a range of 1.
  if (auto* slider = SliderOf(crossFade)) slider->SetValue(slider->value() + leftOrRight * 0.01f);
}

bool DiskControl::LoopOn() const {
  const auto* button = loopBtn ? loopBtn->GetComponent<ButtonsControl>() : nullptr;
  return button && button->isPlaying;
}

// Writes the same "Pitch" value as PitchEffect, so the later call of the two wins.
void DiskControl::SetPitch(float pitch) { mixer.SetFloat("Pitch", pitch); }

// A knob at its middle, 0.5, gives 1, the pitch that Release sets; the Low, Mid and High knobs are
// scaled the same way.
void DiskControl::PitchEffect(float value) { mixer.SetFloat("Pitch", 2 * std::clamp(value, 0.0f, 1.0f)); }
void DiskControl::FlangerEffect(float value) { mixer.SetFloat("Flange", std::clamp(value, 0.0f, 1.0f)); }
void DiskControl::EchoEffect(float value) { mixer.SetFloat("Echo", std::clamp(value, 0.0f, 1.0f)); }
void DiskControl::DistorEffect(float value) { mixer.SetFloat("Distor", std::clamp(value, 0.0f, 1.0f)); }
void DiskControl::LowEffect(float value) { mixer.SetFloat("Low", 2 * std::clamp(value, 0.0f, 1.0f)); }
void DiskControl::MidEffect(float value) { mixer.SetFloat("Mid", 2 * std::clamp(value, 0.0f, 1.0f)); }
void DiskControl::HighEffect(float value) { mixer.SetFloat("High", 2 * std::clamp(value, 0.0f, 1.0f)); }

float DiskControl::CrossFadeVol() const {
  const auto* slider = SliderOf(crossFade);
  return slider ? slider->value() : 0.0f;
}

float DiskControl::FaderLevel() const {
  return faderMuted_ ? 0.0f : engine::SettingsStore::GetFloat(isLeft == 1 ? "volumeLeft" : "volumeRight");
}

// Sets the voice's volume from crossfader and channel fader together and publishes it under the
// deck's own key, along with the crossfader's state.
void DiskControl::SetCrossFadeVol(float value) {
  const bool left = isLeft == 1;
  const float volume = CrossfadeVolume(left, value, FaderLevel());
  if (auto* voice = GetComponent<engine::AudioVoice>()) voice->SetVolume(volume);
  engine::SettingsStore::PublishFloat(left ? "Left" : "Right", volume);
  engine::SettingsStore::PublishInt("crossFadeState", CrossfadeState(value));
}

// The level is read back from the settings store, so a new fader position must be stored before
// this call. Unlike SetCrossFadeVol, it changes only the voice and publishes nothing.
void DiskControl::FaderChanged(bool muted) {
  faderMuted_ = muted;
  if (auto* voice = GetComponent<engine::AudioVoice>())
    voice->SetVolume(CrossfadeVolume(isLeft == 1, CrossFadeVol(), FaderLevel()));
}

}  // namespace console
