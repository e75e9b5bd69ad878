#pragma once
// Audio in the generator: two float channels at kSampleRate, nominally within [-1, 1].
#include <algorithm>
#include <cstddef>
#include <vector>

namespace demo_packs {

constexpr int kSampleRate = 44100;

struct StereoBuffer {
  std::vector<float> left;
  std::vector<float> right;

  size_t Frames() const { return left.size(); }
  void Resize(size_t frames) {
    left.assign(frames, 0.0f);
    right.assign(frames, 0.0f);
  }
  void Clear() {
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
  }
  // Mixes `src` in from frame `at` on, scaled per channel; whatever falls past the end is dropped.
  void AddAt(const StereoBuffer& src, size_t at, float gainLeft, float gainRight) {
    if (at >= Frames()) return;
    size_t n = std::min(src.Frames(), Frames() - at);
    const float* sl = src.left.data();
    const float* sr = src.right.data();
    float* dl = left.data() + at;
    float* dr = right.data() + at;
    for (size_t i = 0; i < n; ++i) {
      dl[i] += sl[i] * gainLeft;
      dr[i] += sr[i] * gainRight;
    }
  }
  // Mixes a mono signal in from frame `at` on.
  void AddMonoAt(const std::vector<float>& src, size_t at, float gainLeft, float gainRight) {
    if (at >= Frames()) return;
    size_t n = std::min(src.size(), Frames() - at);
    for (size_t i = 0; i < n; ++i) {
      left[at + i] += src[i] * gainLeft;
      right[at + i] += src[i] * gainRight;
    }
  }
};

// Balance gains for pan in [-1, 1] (left to right): the centre keeps both channels at full level.
inline void PanGains(float pan, float& gainLeft, float& gainRight) {
  float p = std::clamp(pan, -1.0f, 1.0f);
  gainLeft = std::min(1.0f, 1.0f - p);
  gainRight = std::min(1.0f, 1.0f + p);
}

}  // namespace demo_packs
