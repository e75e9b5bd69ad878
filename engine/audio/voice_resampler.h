#pragma once
// Reads a clip at a variable playback rate (source frames per output frame) for one voice or
// one-shot. Four-point cubic Hermite interpolation. While the rate is above 1 every source frame
// first passes a fourth-order low-pass at the output's Nyquist frequency (in source terms), so
// speeding up does not fold the top octave back down as aliasing; while it is below 1 the output
// passes a fourth-order low-pass at the source's Nyquist frequency (in output terms), which takes
// out the interpolation's images of bright material when playing slowly. Rate 1 at a whole-frame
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
  static constexpr int kMaxFrames = 256;  // output frames per Render call

  // Left and right together.
  typedef float Pair __attribute__((vector_size(8)));

  // Scratch space for one Render call, shared by every reader on the rendering thread.
  struct Workspace {
    static constexpr int kSource = int(kMaxRate) * kMaxFrames + 8;
    float left[kSource], right[kSource];  // the block's new source frames
    Pair window[kSource + 4];             // the window followed by the new frames, filtered
    int offset[kMaxFrames];               // first window frame of each output frame
    float phase[kMaxFrames];              // position between window frames 1 and 2
  };

  // audio thread: places the read position (in source frames) and forgets the filter history.
  void Start(const SoundClip& clip, double position, bool loop) noexcept;
  // audio thread: writes `frames` stereo frames; the rate glides linearly from `rateFrom` to
  // `rateTo`. Returns how many frames came from the clip before its end (non-looping clips);
  // the remaining frames are zero and ended() becomes true.
  int Render(const SoundClip& clip, float* left, float* right, int frames, float rateFrom, float rateTo, bool loop,
             Workspace& work) noexcept;

  double position() const noexcept { return double(index_) + frac_; }
  bool ended() const noexcept { return ended_; }

 private:
  void Fetch(const SoundClip& clip, int64_t frame, bool loop, float& l, float& r) const noexcept;
  void FillWindow(const SoundClip& clip, bool loop) noexcept;
  void ReadSource(const SoundClip& clip, int64_t first, int count, bool loop, float* left, float* right) const noexcept;
  void ConfigureFilter(float rate, Pair newest) noexcept;
  void ConfigureSmoothing(float rate, Pair first) noexcept;
  int CopyBlock(const SoundClip& clip, float* left, float* right, int frames, bool loop) noexcept;

  int64_t index_ = 0;  // window holds frames index_-1 .. index_+2
  double frac_ = 0;
  Pair window_[4] = {};
  bool ended_ = false;
  bool filterOn_ = false;
  float filterRate_ = 1;
  // Two low-pass sections in direct form I: its state is plain past inputs and outputs, so the
  // coefficients may change every block while the rate glides without clicks, and each output
  // waits on one multiply-add of the previous one.
  struct Section {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    Pair x1 = {}, x2 = {}, y1 = {}, y2 = {};
    Pair Process(Pair x) noexcept {
      const Pair y = (b0 * x + b1 * x1 + b2 * x2 - a2 * y2) - a1 * y1;
      x2 = x1, x1 = x, y2 = y1, y1 = y;
      return y;
    }
    void Prime(Pair x) noexcept { x1 = x2 = y1 = y2 = x; }  // unity gain at DC
    void Design(double corner, double q) noexcept;          // corner as a fraction of the source rate
  };
  Section low_[2];
  bool smoothOn_ = false;
  float smoothRate_ = 1;
  Section smooth_[2];
};

}  // namespace engine
