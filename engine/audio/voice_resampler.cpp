/*
 * Plays a clip at a gliding rate by interpolating between source frames. Start sets the position
 * and loads a four-frame window; each Render then plans where its output frames fall, reads the
 * source frames the block passes over, filters them when speeding up, interpolates, and filters
 * the result when slowing down. The last four source frames, whole index, fraction and filter
 * state carry over to the next block. Plain rate 1 playback takes a copying path instead, which
 * rebuilds the window so that either path can follow the other.
 */
#include "engine/audio/voice_resampler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/audio/biquad.h"
#include "engine/audio/dsp_target.h"

namespace engine {
namespace {

using Pair = VoiceResampler::Pair;

// Interpolates between w[1] and w[2], with w[0] and w[3] shaping the slopes. At t = 0 the result
// is exactly w[1], so a whole-frame position is not altered.
inline Pair Hermite(const Pair* w, float t) noexcept {
  const Pair c0 = w[1];
  const Pair c1 = 0.5f * (w[2] - w[0]);
  const Pair c2 = w[0] - 2.5f * w[1] + 2.0f * w[2] - 0.5f * w[3];
  const Pair c3 = 0.5f * (w[3] - w[0]) + 1.5f * (w[1] - w[2]);
  return ((c3 * t + c2) * t + c1) * t + c0;
}

// Low-pass corner as a fraction of the source rate for a given playback rate: just under the
// output's Nyquist frequency expressed in source frames.
constexpr double kCornerFraction = 0.45;
constexpr float kFilterOnRate = 1.001f;
// Rates from 0.95 to 1.001 run with neither filter, so small changes around normal speed do not
// switch them on.
constexpr float kSmoothingOnRate = 0.95f;

}  // namespace

void VoiceResampler::Section::Design(double corner, double q) noexcept {
  const BiquadCoefficients c = BiquadCoefficients::LowPass(corner, 1.0, q);
  b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
}

void VoiceResampler::Fetch(const SoundClip& clip, int64_t frame, bool loop, float& l, float& r) const noexcept {
  const int64_t n = static_cast<int64_t>(clip.samples());
  if (n <= 0) {
    l = r = 0;
    return;
  }
  if (frame < 0 || frame >= n) {
    if (!loop) {
      l = r = 0;
      return;
    }
    frame %= n;
    // The remainder keeps the sign of the frame: in a clip of 100 frames, -1 stays -1 and becomes
    // 99 here.
    if (frame < 0) frame += n;
  }
  l = clip.SampleAt(static_cast<size_t>(frame), 0);
  r = clip.channels() > 1 ? clip.SampleAt(static_cast<size_t>(frame), 1) : l;
}

void VoiceResampler::Start(const SoundClip& clip, double position, bool loop) noexcept {
  // Rounding down keeps the fraction in [0, 1) for negative positions too: 10.25 gives frame 10
  // and 0.25, while -0.25 gives frame -1 and 0.75.
  const double whole = std::floor(position);
  index_ = static_cast<int64_t>(whole);
  frac_ = position - whole;
  ended_ = false;
  filterOn_ = false;
  filterRate_ = 1;
  smoothOn_ = false;
  FillWindow(clip, loop);
}

void VoiceResampler::FillWindow(const SoundClip& clip, bool loop) noexcept {
  for (int k = 0; k < 4; ++k) {
    float l, r;
    Fetch(clip, index_ - 1 + k, loop, l, r);
    window_[k] = Pair{l, r};
  }
}

void VoiceResampler::ConfigureSmoothing(float rate, Pair first) noexcept {
  const bool wasOn = smoothOn_;
  smoothOn_ = rate < kSmoothingOnRate;
  if (!smoothOn_) return;
  if (wasOn && rate == smoothRate_) return;
  smoothRate_ = rate;
  // The lower bound keeps the corner above zero when the rate falls to 0.
  const double corner = std::max(0.001, double(kCornerFraction) * rate);
  smooth_[0].Design(corner, 0.5411961);
  smooth_[1].Design(corner, 1.3065630);
  if (!wasOn) {
    smooth_[0].Prime(first);
    smooth_[1].Prime(first);
  }
}

void VoiceResampler::ConfigureFilter(float rate, Pair newest) noexcept {
  const bool wasOn = filterOn_;
  filterOn_ = rate > kFilterOnRate;
  if (!filterOn_) return;
  if (wasOn && rate == filterRate_) return;
  filterRate_ = rate;
  // Fourth-order Butterworth: two sections with these damping factors.
  low_[0].Design(kCornerFraction / rate, 0.5411961);
  low_[1].Design(kCornerFraction / rate, 1.3065630);
  // A filter that was off holds old state or none. Priming it with the current frame makes it
  // start settled at that level instead of jumping from zero.
  if (!wasOn) {
    low_[0].Prime(newest);
    low_[1].Prime(newest);
  }
}

void VoiceResampler::ReadSource(const SoundClip& clip, int64_t first, int count, bool loop, float* left,
                                float* right) const noexcept {
  const int64_t n = static_cast<int64_t>(clip.samples());
  int done = 0;
  while (done < count) {
    int64_t at = first + done;
    if (loop) at %= n;
    if (at >= n) {
      std::fill(left + done, left + count, 0.0f);
      std::fill(right + done, right + count, 0.0f);
      return;
    }
    // Each pass stops at the clip's end. Looping over 100 frames, a read of 5 from frame 98 takes
    // 98 and 99, then 0 to 2.
    const int take = int(std::min<int64_t>(count - done, n - at));
    clip.ReadStereo(static_cast<size_t>(at), static_cast<size_t>(take), left + done, right + done);
    done += take;
  }
}

int VoiceResampler::CopyBlock(const SoundClip& clip, float* left, float* right, int frames, bool loop) noexcept {
  const int64_t n = static_cast<int64_t>(clip.samples());
  int done = 0;
  while (done < frames) {
    if (index_ >= n) {
      if (!loop || n <= 0) break;
      index_ %= n;
    }
    const int64_t take = std::min<int64_t>(frames - done, n - index_);
    clip.ReadStereo(static_cast<size_t>(index_), static_cast<size_t>(take), left + done, right + done);
    index_ += take;
    done += static_cast<int>(take);
  }
  if (loop && n > 0 && index_ >= n) index_ %= n;
  // Copying bypasses the window, so it is reloaded at the new position in case the next block
  // interpolates.
  FillWindow(clip, loop);
  return done;
}

AUDIO_DSP_CLONES int VoiceResampler::Render(const SoundClip& clip, float* left, float* right, int frames,
                                            float rateFrom, float rateTo, bool loop, Workspace& work) noexcept {
  frames = std::min(frames, kMaxFrames);
  rateFrom = std::clamp(rateFrom, 0.0f, kMaxRate);
  rateTo = std::clamp(rateTo, 0.0f, kMaxRate);
  const int64_t n = static_cast<int64_t>(clip.samples());
  int produced = 0;
  if (!ended_ && n > 0) {
    if (rateFrom == 1.0f && rateTo == 1.0f && frac_ == 0.0 && index_ >= 0) {
      // Switching the filters off here makes them prime again when the rate next moves away from
      // 1.
      filterOn_ = smoothOn_ = false;
      produced = CopyBlock(clip, left, right, frames, loop);
    } else {
      // Where each output frame falls: a whole-frame offset into the window and a phase.
      // The position only accumulates; whole frames and phases are read off it, so the
      // float-to-int conversions stay out of the loop-carried chain.
      const float step = (rateTo - rateFrom) / float(frames);
      float rate = rateFrom;
      double position = frac_;
      const int64_t room = loop ? INT64_MAX : n - index_;
      for (; produced < frames; ++produced) {
        const int whole = int(position);
        if (whole >= room) break;
        work.offset[produced] = whole;
        work.phase[produced] = float(position - double(whole));
        rate += step;
        position += rate;
      }
      const int advanced = int(position);
      const double frac = position - double(advanced);
      // The window's four frames, then every source frame the block moves over.
      ReadSource(clip, index_ + 3, advanced, loop, work.left, work.right);
      ConfigureFilter(std::max(rateFrom, rateTo), window_[3]);
      Pair* w = work.window;
      std::copy_n(window_, 4, w);
      if (filterOn_) {
        Section s0 = low_[0], s1 = low_[1];
        // Each source frame goes through the filter once, in order. The saved window keeps
        // filtered frames, which must not be filtered again in the next block.
        for (int k = 0; k < advanced; ++k) w[k + 4] = s1.Process(s0.Process(Pair{work.left[k], work.right[k]}));
        low_[0] = s0, low_[1] = s1;
      } else {
        for (int k = 0; k < advanced; ++k) w[k + 4] = Pair{work.left[k], work.right[k]};
      }
      // With no output frame planned, offset[0] and phase[0] would be unset, hence the check.
      if (produced > 0) ConfigureSmoothing(std::max(rateFrom, rateTo), Hermite(w + work.offset[0], work.phase[0]));
      if (smoothOn_) {
        Section s0 = smooth_[0], s1 = smooth_[1];
        for (int i = 0; i < produced; ++i) {
          const Pair y = s1.Process(s0.Process(Hermite(w + work.offset[i], work.phase[i])));
          left[i] = y[0];
          right[i] = y[1];
        }
        smooth_[0] = s0, smooth_[1] = s1;
      } else {
        for (int i = 0; i < produced; ++i) {
          const Pair y = Hermite(w + work.offset[i], work.phase[i]);
          left[i] = y[0];
          right[i] = y[1];
        }
      }
      std::copy_n(w + advanced, 4, window_);
      index_ += advanced;
      if (loop) index_ %= n;
      frac_ = frac;
      if (produced < frames) frac_ = 0;
    }
  }
  // An empty looping clip never ends; it just renders silence.
  if (!loop && (n <= 0 || index_ >= n)) ended_ = true;
  for (int i = produced; i < frames; ++i) left[i] = right[i] = 0;
  return produced;
}

}  // namespace engine
