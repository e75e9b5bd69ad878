/*
 * Windows 256 samples, runs a real FFT and writes scaled bin magnitudes. The ring overload takes a
 * snapshot of one channel and hands it to the span overload, which uses a set-up built on each
 * thread's first call.
 */
#include "engine/audio/frequency_analyzer.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

struct FftSetup {
  kiss_fftr_cfg cfg = nullptr;
  std::array<float, FrequencyAnalyzer::kWindow> window{};
  float scale = 1;
  FftSetup() {
    cfg = kiss_fftr_alloc(FrequencyAnalyzer::kWindow, 0, nullptr, nullptr);
    // Four-term Blackman-Harris.
    const double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
    double sum = 0;
    const int n = FrequencyAnalyzer::kWindow;
    for (int i = 0; i < n; ++i) {
      const double x = 2.0 * std::numbers::pi * i / n;
      window[i] = float(a0 - a1 * std::cos(x) + a2 * std::cos(2 * x) - a3 * std::cos(3 * x));
      sum += window[i];
    }
    // A sine at a bin's centre yields half its amplitude times the window sum, hence the 2. The
    // sum is about 91.84, so the scale is about 0.0218.
    scale = float(2.0 / sum);
  }
  ~FftSetup() { kiss_fftr_free(cfg); }
  FftSetup(const FftSetup&) = delete;
  FftSetup& operator=(const FftSetup&) = delete;
};

FftSetup& Setup() {
  // The KissFFT real configuration contains scratch memory written during a transform, so threads
  // cannot share one.
  thread_local FftSetup setup;
  return setup;
}

}  // namespace

void FrequencyAnalyzer::Compute(std::span<const float> samples, std::span<float> out) {
  FftSetup& s = Setup();
  const size_t bins = std::min<size_t>(out.size(), kBins);
  // A failed allocation or too few samples gives silence instead of a partial spectrum.
  if (!s.cfg || samples.size() < size_t(kWindow)) {
    std::fill_n(out.begin(), bins, 0.0f);
    return;
  }
  std::array<float, kWindow> input;
  for (int i = 0; i < kWindow; ++i) input[i] = samples[i] * s.window[i];
  // The transform writes 129 values, including the Nyquist bin, which is never copied out.
  std::array<kiss_fft_cpx, kWindow / 2 + 1> spectrum;
  kiss_fftr(s.cfg, input.data(), spectrum.data());
  for (size_t k = 0; k < bins; ++k)
    out[k] = std::sqrt(spectrum[k].r * spectrum[k].r + spectrum[k].i * spectrum[k].i) * s.scale;
}

void FrequencyAnalyzer::Compute(const AnalysisRing& ring, int channel, std::span<float> out) {
  std::array<float, kWindow> samples;
  ring.Snapshot(channel == 1 ? 1 : 0, samples.data());
  Compute(samples, out);
}

}  // namespace engine
