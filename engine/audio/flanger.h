#pragma once
// Stereo flanger: a 1-7 ms delay swept by a slow sine (the right channel a quarter turn behind)
// with feedback, mixed with the dry signal. Mix 0 is the dry signal exactly; 1 is an even blend
// with the deepest sweep. Prepare on the main thread, Process on the audio thread.
#include <memory>

#include "engine/audio/smoothed_value.h"

namespace engine {

class Flanger {
 public:
  void Prepare(float sampleRate);
  // audio thread: in place on planar channels.
  void Process(float* left, float* right, int frames, SmoothedValue::Ramp mix) noexcept;
  void Reset() noexcept;

 private:
  static constexpr int kSize = 1 << 11;  // 46 ms at 44.1 kHz
  float sampleRate_ = 44100;
  std::unique_ptr<float[]> lineL_, lineR_;
  int write_ = 0;
  double phase_ = 0;  // LFO phase in turns
};

}  // namespace engine
