#pragma once
// Stereo echo: 300 ms (left) and 320 ms (right) delays whose feedback passes a gentle low-pass,
// so repeats darken and fade. The amount sets both feedback (up to 0.85: a long, dense tail that
// still dies away) and the level of the repeats; 0 is the dry signal exactly. Prepare on the
// main thread, Process on the audio thread.
#include <memory>

#include "engine/audio/smoothed_value.h"

namespace engine {

class Echo {
 public:
  void Prepare(float sampleRate);
  // audio thread: in place on planar channels.
  void Process(float* left, float* right, int frames, SmoothedValue::Ramp amount) noexcept;
  void Reset() noexcept;

 private:
  int size_ = 0;  // power of two
  int delayL_ = 0, delayR_ = 0;
  std::unique_ptr<float[]> lineL_, lineR_;
  int write_ = 0;
  float dampL_ = 0, dampR_ = 0;
  float dampK_ = 0.5f;
};

}  // namespace engine
