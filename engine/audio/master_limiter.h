#pragma once
// The master's safety limiter, after the crossfade and before the device, the output tap and the
// output file. While both channels stay within full scale and the gain has recovered, samples
// pass untouched (bit for bit), so anything mixed below -1 dBFS is never touched. A sample over
// full scale lowers the shared stereo gain at once (for its slice of kSlice frames), so nothing
// leaves beyond kCeiling; the gain then recovers over about kReleaseSeconds. Samples that are not finite leave as 0.
//
// Threads: Prepare on the main thread before rendering; Process on the render thread.
namespace engine {

class MasterLimiter {
 public:
  static constexpr float kCeiling = 1.0f;  // full scale
  static constexpr float kReleaseSeconds = 0.05f;
  static constexpr int kSlice = 32;  // frames that share one gain step

  explicit MasterLimiter(int sampleRate = 44100) { Prepare(sampleRate); }
  void Prepare(int sampleRate);
  void Reset() { cut_ = 0.0f; }

  // audio thread: limits two planar channels of `frames` frames in place.
  void Process(float* left, float* right, int frames) noexcept;
  // audio thread (or the main thread between renders): the current gain, 1 when idle.
  float gain() const { return 1.0f - cut_; }

 private:
  void Limit(float* left, float* right, int frames) noexcept;

  // How far the gain is below 1, kept apart from the gain so its decay keeps its precision.
  float cut_ = 0.0f;
  float sliceRecovery_ = 0.0f;  // `cut_` is scaled by this every slice
};

}  // namespace engine
