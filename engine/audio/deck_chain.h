#pragma once
// The effect chain of one mixer group, with its seven exposed parameters:
//   "Pitch"  playback-rate factor of every voice routed to the group (1 normal, 0 stands still,
//            2 double; 0 … 4)
//   "Flange" flanger mix (0 dry … 1 full)
//   "Echo"   echo amount: mix and feedback (0 off … 1 long tail)
//   "Distor" distortion drive and mix (0 clean … 1 heavy, level-compensated)
//   "Low", "Mid", "High"  equaliser band gains (0 kills the band, 1 unchanged, 2 doubles)
// Signal order: voices (at the group's pitch) → flanger → echo → distortion → equaliser.
// Every parameter glides over about 10 ms. With Flange, Echo and Distor at 0 and the bands at 1
// the chain passes its input through unchanged.
// Threads: SetTarget/target from the main thread (one atomic each); the rest on the audio thread
// after Prepare (main thread, before the group is rendered).
#include <atomic>
#include <optional>
#include <string_view>

#include "engine/audio/distortion.h"
#include "engine/audio/echo.h"
#include "engine/audio/flanger.h"
#include "engine/audio/smoothed_value.h"
#include "engine/audio/three_band_eq.h"

namespace engine {

enum class DeckParam { Pitch, Flange, Echo, Distor, Low, Mid, High };
inline constexpr int kDeckParamCount = 7;

class DeckChain {
 public:
  // The exposed name of a parameter ("Pitch" …) and back; names are case-sensitive.
  static const char* ParamName(DeckParam param);
  static std::optional<DeckParam> ParamFromName(std::string_view name);
  static float DefaultValue(DeckParam param);
  // The range values are clamped to.
  static float MinValue(DeckParam param);
  static float MaxValue(DeckParam param);

  DeckChain();
  void Prepare(float sampleRate);

  // main thread (any thread may read)
  void SetTarget(DeckParam param, float value);
  float target(DeckParam param) const { return targets_[int(param)].load(std::memory_order_relaxed); }

  // audio thread: the group's pitch glide for the next `frames` frames; called once per block
  // before the group's voices render.
  SmoothedValue::Ramp AdvancePitch(int frames) noexcept;
  // audio thread: runs the effects in place on the group's mixed voices.
  void Process(float* left, float* right, int frames) noexcept;
  // audio thread: silence every effect tail and snap the parameters to their targets.
  void Reset() noexcept;

 private:
  float sampleRate_ = 44100;
  std::atomic<float> targets_[kDeckParamCount];
  SmoothedValue smoothed_[kDeckParamCount];
  Flanger flanger_;
  Echo echo_;
  Distortion distortion_;
  ThreeBandEq eq_;
};

}  // namespace engine
