#pragma once
// Reads a clip at a variable playback rate (source frames per output frame) for one voice or
// one-shot. Four-point cubic Hermite interpolation; while the rate is above 1 every source frame
// first passes a fourth-order low-pass at the output's Nyquist frequency (in source terms), so
// speeding up does not fold the top octave back down as aliasing. Rate 1 at a whole-frame
// position reads the clip's samples exactly. Audio thread only, except Start before the voice
// is handed over.
#include <cstddef>
#include <cstdint>

#include "engine/audio/sound_clip.h"

namespace engine {

class VoiceResampler {
 public:
  // Highest rate the reader follows; faster requests are held at this.
  static constexpr float kMaxRate = 16.0f;

  // audio thread: places the read position (in source frames) and forgets the filter history.
  void Start(const SoundClip& clip, double position, bool loop) noexcept;
  // audio thread: writes `frames` stereo frames; the rate glides linearly from `rateFrom` to
  // `rateTo`. Returns how many frames came from the clip before its end (non-looping clips);
  // the remaining frames are zero and ended() becomes true.
  int Render(const SoundClip& clip, float* left, float* right, int frames, float rateFrom, float rateTo,
             bool loop) noexcept;

  double position() const noexcept { return double(index_) + frac_; }
  bool ended() const noexcept { return ended_; }

 private:
  void Fetch(const SoundClip& clip, int64_t frame, bool loop, float& l, float& r) const noexcept;
  void Push(const SoundClip& clip, bool loop) noexcept;
  void ConfigureFilter(float rate, float newestLeft, float newestRight) noexcept;
  int CopyBlock(const SoundClip& clip, float* left, float* right, int frames, bool loop) noexcept;

  int64_t index_ = 0;  // window holds frames index_-1 .. index_+2
  double frac_ = 0;
  float wl_[4] = {}, wr_[4] = {};
  bool ended_ = false;
  bool filterOn_ = false;
  float filterRate_ = 1;
  // Two state-variable low-pass sections (topology-preserving form: their coefficients may change
  // every block while the rate glides without the clicks a biquad's would give).
  struct Section {
    float a1 = 1, a2 = 0, a3 = 0;
    float ic1 = 0, ic2 = 0;
    float Process(float x) noexcept {
      const float v3 = x - ic2;
      const float v1 = a1 * ic1 + a2 * v3;
      const float v2 = ic2 + a2 * ic1 + a3 * v3;
      ic1 = 2 * v1 - ic1;
      ic2 = 2 * v2 - ic2;
      return v2;
    }
    void Prime(float x) noexcept { ic1 = 0, ic2 = x; }
    void Design(double corner, double q) noexcept;  // corner as a fraction of the source rate
  };
  Section lowL_[2], lowR_[2];
};

}  // namespace engine
