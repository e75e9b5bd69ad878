#pragma once
// The headphone cue (pre-fader listen): each cued mixer group is heard after its effects and
// before its voices' volume (the crossfader and the deck's fader live there), through a second
// deck chain that mirrors the group's settings. The headphones hear
//   volume × ((1 − mix) × cue + mix × master),
// mix 0 cue only … 1 master only. The master output, its tap and the --audio-out file never hear
// the cue; the output mode only decides what the device gets:
//   Stereo: the master in both channels (the cue goes nowhere but a cue file);
//   Split:  left the master in mono, right the headphones in mono (one stereo sound card).
// TwoDevices and Jack give the headphones outputs of their own; the device gets the master as in
// Stereo.
// Threads: the setters and readers from the main thread (one atomic each); the rest on the
// audio thread, once the graph has prepared it.
#include <atomic>
#include <memory>

#include "engine/audio/deck_chain.h"
#include "engine/audio/smoothed_value.h"

namespace engine {

enum class CueOutputMode { Stereo = 0, Split = 1, TwoDevices = 2, Jack = 3 };

class CueBus {
 public:
  static constexpr int kMaxGroups = 8;

  CueBus();
  // main thread, before rendering starts
  void Prepare(float sampleRate);

  // main thread
  void SetCued(int group, bool cued);
  bool cued(int group) const;
  void SetMix(float mix);
  float mix() const { return mix_.load(std::memory_order_relaxed); }
  void SetVolume(float volume);
  float volume() const { return volume_.load(std::memory_order_relaxed); }
  void SetMode(CueOutputMode mode) { mode_.store(int(mode), std::memory_order_relaxed); }
  CueOutputMode mode() const { return CueOutputMode(mode_.load(std::memory_order_relaxed)); }

  // audio thread: whether the group's pre-fader signal is wanted this block. A group that was
  // not cued in the last block starts with silent effect tails.
  bool BeginGroup(int group, const DeckChain& mirrored) noexcept;
  // audio thread: runs the group's mirrored effects on its pre-fader mix and adds it to the cue.
  void AddGroup(int group, float* left, float* right, int frames) noexcept;
  // audio thread: the headphones' signal from the summed cue and the master (in place in cue).
  void MixHeadphones(float* cueL, float* cueR, const float* masterL, const float* masterR, int frames) noexcept;
  // audio thread: what the device gets in the current mode, from the master and headphones.
  void ShapeDevice(float* interleaved, const float* masterL, const float* masterR, const float* phonesL,
                   const float* phonesR, int frames) const noexcept;

 private:
  float sampleRate_ = 44100;
  std::atomic<bool> cued_[kMaxGroups] = {};
  bool wasCued_[kMaxGroups] = {};  // audio thread
  std::unique_ptr<DeckChain> chains_[kMaxGroups];
  std::atomic<float> mix_{0.0f};
  std::atomic<float> volume_{1.0f};
  std::atomic<int> mode_{int(CueOutputMode::Stereo)};
  SmoothedValue mixGlide_, volumeGlide_;  // audio thread
};

}  // namespace engine
