#pragma once
// Magnitude spectra for the visualizer: 128 bins from the most recent 256 samples of one
// channel, Blackman-Harris window, real FFT (KissFFT). Bin k covers k * sampleRate / 256 Hz.
// Magnitudes are scaled so a full-scale sine at a bin's centre reads 1 in that bin.
// Main thread (each thread that calls it gets its own FFT set-up).
#include <span>

#include "engine/audio/analysis_ring.h"

namespace engine {

class FrequencyAnalyzer {
 public:
  static constexpr int kBins = 128;
  static constexpr int kWindow = AnalysisRing::kFrames;

  // Fills min(out.size(), 128) bins from `samples` (256 values, oldest first).
  static void Compute(std::span<const float> samples, std::span<float> out);
  // The same from a ring's channel 0 or 1.
  static void Compute(const AnalysisRing& ring, int channel, std::span<float> out);
};

}  // namespace engine
