#include "engine/audio/voice_resampler.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

inline float Hermite(const float* w, float t) noexcept {
  const float c0 = w[1];
  const float c1 = 0.5f * (w[2] - w[0]);
  const float c2 = w[0] - 2.5f * w[1] + 2.0f * w[2] - 0.5f * w[3];
  const float c3 = 0.5f * (w[3] - w[0]) + 1.5f * (w[1] - w[2]);
  return ((c3 * t + c2) * t + c1) * t + c0;
}

// Low-pass corner as a fraction of the source rate for a given playback rate: just under the
// output's Nyquist frequency expressed in source frames.
constexpr double kCornerFraction = 0.45;
constexpr float kFilterOnRate = 1.001f;

}  // namespace

void VoiceResampler::Section::Design(double corner, double q) noexcept {
  const double g = std::tan(3.14159265358979323846 * corner);
  const double k = 1.0 / q;
  const double b1 = 1.0 / (1.0 + g * (g + k));
  a1 = float(b1);
  a2 = float(g * b1);
  a3 = float(g * g * b1);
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
    if (frame < 0) frame += n;
  }
  l = clip.SampleAt(static_cast<size_t>(frame), 0);
  r = clip.channels() > 1 ? clip.SampleAt(static_cast<size_t>(frame), 1) : l;
}

void VoiceResampler::Start(const SoundClip& clip, double position, bool loop) noexcept {
  const double whole = std::floor(position);
  index_ = static_cast<int64_t>(whole);
  frac_ = position - whole;
  ended_ = false;
  filterOn_ = false;
  filterRate_ = 1;
  for (int k = 0; k < 4; ++k) Fetch(clip, index_ - 1 + k, loop, wl_[k], wr_[k]);
}

void VoiceResampler::ConfigureFilter(float rate, float newestLeft, float newestRight) noexcept {
  const bool wasOn = filterOn_;
  filterOn_ = rate > kFilterOnRate;
  if (!filterOn_) return;
  if (wasOn && rate == filterRate_) return;
  filterRate_ = rate;
  // Fourth-order Butterworth: two sections with these damping factors.
  for (Section* s : {&lowL_[0], &lowR_[0]}) s->Design(kCornerFraction / rate, 0.5411961);
  for (Section* s : {&lowL_[1], &lowR_[1]}) s->Design(kCornerFraction / rate, 1.3065630);
  if (!wasOn) {
    lowL_[0].Prime(newestLeft);
    lowL_[1].Prime(newestLeft);
    lowR_[0].Prime(newestRight);
    lowR_[1].Prime(newestRight);
  }
}

void VoiceResampler::Push(const SoundClip& clip, bool loop) noexcept {
  float l, r;
  Fetch(clip, index_ + 3, loop, l, r);
  if (filterOn_) {
    l = lowL_[1].Process(lowL_[0].Process(l));
    r = lowR_[1].Process(lowR_[0].Process(r));
  }
  wl_[0] = wl_[1], wl_[1] = wl_[2], wl_[2] = wl_[3], wl_[3] = l;
  wr_[0] = wr_[1], wr_[1] = wr_[2], wr_[2] = wr_[3], wr_[3] = r;
  ++index_;
  if (loop) {
    const int64_t n = static_cast<int64_t>(clip.samples());
    if (index_ >= n) index_ -= n;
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
  for (int k = 0; k < 4; ++k) Fetch(clip, index_ - 1 + k, loop, wl_[k], wr_[k]);
  return done;
}

int VoiceResampler::Render(const SoundClip& clip, float* left, float* right, int frames, float rateFrom,
                           float rateTo, bool loop) noexcept {
  rateFrom = std::clamp(rateFrom, 0.0f, kMaxRate);
  rateTo = std::clamp(rateTo, 0.0f, kMaxRate);
  const int64_t n = static_cast<int64_t>(clip.samples());
  int produced = 0;
  if (!ended_ && n > 0) {
    if (rateFrom == 1.0f && rateTo == 1.0f && frac_ == 0.0 && index_ >= 0) {
      filterOn_ = false;
      produced = CopyBlock(clip, left, right, frames, loop);
    } else {
      ConfigureFilter(std::max(rateFrom, rateTo), wl_[3], wr_[3]);
      const float step = (rateTo - rateFrom) / float(frames);
      float rate = rateFrom;
      for (; produced < frames; ++produced) {
        if (!loop && index_ >= n) break;
        const float t = float(frac_);
        left[produced] = Hermite(wl_, t);
        right[produced] = Hermite(wr_, t);
        rate += step;
        frac_ += rate;
        while (frac_ >= 1.0) {
          frac_ -= 1.0;
          Push(clip, loop);
        }
      }
    }
  }
  if (!loop && (n <= 0 || index_ >= n)) ended_ = true;
  for (int i = produced; i < frames; ++i) left[i] = right[i] = 0;
  return produced;
}

}  // namespace engine
