#pragma once
// A set of tracks at known tempi for measuring tempo analysis: tempi spread over 70-180 BPM with
// tenths, each in a genre that is played at that tempo (so swing, breaks and half-time drums come
// with it), every third one after a few seconds of drone without any beat. Written as 16-bit WAV
// files "NN.wav" with "truth.tsv" (file, BPM, first beat in seconds) beside them.
#include <filesystem>

namespace demo_packs {

struct TempoSetOptions {
  std::filesystem::path outDir;
  int count = 60;
  int jobs = 0;  // 0: one per core
};

// 0 on success, 1 when a file could not be written (reported on stderr).
int WriteTempoSet(const TempoSetOptions& options);

}  // namespace demo_packs
