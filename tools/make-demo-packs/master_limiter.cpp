#include "master_limiter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "svf_filter.h"

namespace demo_packs {

void MasterLimiter::Process(StereoBuffer& b) const {
  const size_t n = b.Frames();
  if (n == 0) return;
  // What the encoder would cut anyway goes first, so it cannot move the peaks after limiting.
  SvfFilter lowL, lowR;
  lowL.Set(16500.0f, 0.0f);
  lowR.Set(16500.0f, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    b.left[i] = lowL.Process(b.left[i]);
    b.right[i] = lowR.Process(b.right[i]);
  }
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) sum += 0.5 * (b.left[i] * b.left[i] + b.right[i] * b.right[i]);
  const double rms = std::sqrt(sum / n);
  if (rms < 1e-9) return;
  const float trim = static_cast<float>(std::pow(10.0, targetRmsDb_ / 20.0) / rms);
  const float ceiling = std::pow(10.0f, ceilingDb_ / 20.0f);

  // Gain each sample needs, held over the look-ahead window, released slowly, then averaged over
  // the window so the gain is already down when a peak arrives and never jumps.
  const size_t look = kSampleRate / 500;  // 2 ms
  std::vector<float> need(n);
  for (size_t i = 0; i < n; ++i) {
    float peak = std::max(std::fabs(b.left[i]), std::fabs(b.right[i])) * trim;
    need[i] = peak > ceiling ? ceiling / peak : 1.0f;
  }
  // Minimum over [i, i + look] from block-wise prefix and suffix minima (van Herk / Gil-Werman).
  const size_t w = look + 1;
  std::vector<float> prefix(n), suffix(n), held(n);
  for (size_t i = 0; i < n; ++i) prefix[i] = (i % w == 0) ? need[i] : std::min(prefix[i - 1], need[i]);
  for (size_t i = n; i-- > 0;)
    suffix[i] = (i + 1 == n || (i + 1) % w == 0) ? need[i] : std::min(suffix[i + 1], need[i]);
  for (size_t i = 0; i < n; ++i) held[i] = std::min(suffix[i], prefix[std::min(i + look, n - 1)]);
  const float release = 1.0f - std::exp(-1.0f / (0.12f * kSampleRate));
  float g = 1.0f;
  for (size_t i = 0; i < n; ++i) {
    g = std::min(held[i], g + (1.0f - g) * release);
    held[i] = g;
  }
  double acc = 0.0;
  for (size_t i = 0; i < n; ++i) {
    acc += held[i];
    if (i >= look + 1) acc -= held[i - look - 1];
    float avg = static_cast<float>(acc / std::min(i + 1, look + 1));
    float gain = trim * avg;
    float l = b.left[i] * gain, r = b.right[i] * gain;
    b.left[i] = std::clamp(l, -ceiling, ceiling);
    b.right[i] = std::clamp(r, -ceiling, ceiling);
  }
}

}  // namespace demo_packs
