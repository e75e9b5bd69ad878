#pragma once
// The shared half of one voice slot: scalar settings written by the main thread and the play
// state published back by the audio thread, one atomic each, plus the voice's spectrum ring.
#include <atomic>

#include "engine/audio/analysis_ring.h"

namespace engine {

class KeyLock;

struct VoiceControl {
  static constexpr float kMaxGain = 4.0f;

  // main thread writes, audio thread reads
  std::atomic<float> volume{1.0f};
  std::atomic<float> pitch{1.0f};
  std::atomic<float> tempo{1.0f};  // a second rate factor beside pitch (a deck's tempo fader)
  std::atomic<float> gain{1.0f};   // a level factor beside volume (a deck's auto-gain)
  std::atomic<bool> loop{false};
  std::atomic<bool> mute{false};
  std::atomic<int> group{-1};  // mixer group index, -1: straight to the master output
  // The tempo keeps the pitch (through `keyLockUnit`, which the graph makes before this is set).
  std::atomic<bool> keyLock{false};
  std::atomic<KeyLock*> keyLockUnit{nullptr};

  // audio thread writes at the end of every block, main thread reads
  std::atomic<double> position{0.0};  // source frames
  std::atomic<bool> playing{false};

  // the voice's own output (its playback and one-shots, before volume); filled once the main
  // thread has asked for the voice's spectrum
  std::atomic<bool> spectrumWanted{false};
  AnalysisRing spectrum;
};

}  // namespace engine
