/*
 * Reads a clip once in chunks and feeds two measurements from the same data: loudness from every
 * channel at the full rate, and an onset envelope from a decimated mono mix. After the loop the
 * loudness is stored first, then the envelope goes to TempoEstimator, and its beat phase is
 * corrected for the window's delay before it becomes the grid. A track without a tempo can
 * therefore still carry a loudness.
 */
#include "engine/analysis/track_analyzer.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/analysis/onset_envelope.h"
#include "engine/audio/sound_clip.h"

namespace engine {
namespace {

constexpr size_t kChunkFrames = 8192;

struct LoudnessState {
  ebur128_state* state = nullptr;
  explicit LoudnessState(int channels, int rate)
      : state(ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate), EBUR128_MODE_I)) {}
  ~LoudnessState() {
    if (state) ebur128_destroy(&state);
  }
  // A copy would destroy the same ebur128 state twice.
  LoudnessState(const LoudnessState&) = delete;
  LoudnessState& operator=(const LoudnessState&) = delete;
};

}  // namespace

TrackAnalysis TrackAnalyzer::Analyze(const SoundClip& clip, std::stop_token stop) const {
  TrackAnalysis result;
  const int channels = clip.channels(), rate = clip.frequency();
  const size_t frames = clip.samples();
  if (channels <= 0 || rate <= 0 || frames == 0) {
    result.error = "nothing to analyse";
    return result;
  }
  // 44100 / 11025 gives 4, and 48000 gives 4.35, rounded to 4, so the reduced rate is then 12000.
  // Clips below the analysis rate keep a factor of 1.
  const int factor = std::max(1, static_cast<int>(std::lround(double(rate) / options_.analysisRate)));
  const int reducedRate = rate / factor;
  OnsetEnvelope envelope(reducedRate, options_.windowFrames, options_.hopFrames, options_.onsetMethod);
  LoudnessState loudness(channels, rate);
  if (!envelope.valid() || !loudness.state) {
    result.error = "analysis could not start";
    return result;
  }
  // The time cap is rounded down to whole groups of `factor` frames; a shorter clip may still end
  // in a partial group, which is dropped.
  const size_t tempoFrames =
      std::min(frames, static_cast<size_t>(std::max(0.0, options_.maxTempoSeconds) * rate) / factor * factor);

  std::vector<float> chunk(kChunkFrames * static_cast<size_t>(channels));
  // The extra slot is for frames carried over from the previous chunk: with a factor of 3, 2
  // carried plus 8192 new ones make 2731 values, not 2730.
  std::vector<float> reduced(kChunkFrames / factor + 1);
  float peak = 0.0f;
  // `sum` and `summed` live outside the loop because a group may straddle two chunks.
  double sum = 0.0;
  int summed = 0;
  for (size_t at = 0; at < frames; at += kChunkFrames) {
    if (stop.stop_requested()) {
      result.error = "cancelled";
      return result;
    }
    const size_t count = std::min(kChunkFrames, frames - at);
    if (!clip.GetData(chunk.data(), count, at)) break;
    ebur128_add_frames_float(loudness.state, chunk.data(), count);
    // Past the tempo limit the loop goes on for the loudness alone.
    if (at >= tempoFrames) continue;
    // The mono mix, averaged over `factor` frames: a box filter is enough for an onset envelope.
    size_t out = 0;
    const size_t tempoCount = std::min(count, tempoFrames - at);
    const float scale = 1.0f / static_cast<float>(factor * channels);
    for (size_t f = 0; f < tempoCount; ++f) {
      for (int c = 0; c < channels; ++c) {
        const float s = chunk[f * channels + c];
        peak = std::max(peak, std::fabs(s));
        sum += s;
      }
      if (++summed == factor) {
        reduced[out++] = static_cast<float>(sum) * scale;
        sum = 0.0;
        summed = 0;
      }
    }
    envelope.Add(reduced.data(), out);
  }

  double lufs = 0.0;
  // Silence yields minus infinity with a success code, so the finite check is what leaves lufs at
  // NaN.
  if (ebur128_loudness_global(loudness.state, &lufs) == EBUR128_SUCCESS && std::isfinite(lufs)) result.lufs = lufs;
  if (peak < 1e-4f) {
    result.error = "silence";
    return result;
  }
  std::string error;
  const auto estimate = TempoEstimator::Estimate(envelope.values(), envelope.frameRate(), options_.range, error, stop);
  if (!estimate) {
    result.error = error;
    return result;
  }
  // The envelope's value for a hop reaches its peak once an onset has come half a window into
  // the analysis frame, which is where the phase vocoder's window weighs it most.
  const double latency = (0.5 * options_.windowFrames - options_.hopFrames) / reducedRate;
  // With the default sizes at 11025 Hz the latency is (256 - 64) / 11025, about 17 ms. A beat
  // found at 10 ms moves to -7 ms and is then shifted by whole beats, to 493 ms at 120 BPM, so the
  // grid's first beat is never negative.
  double firstBeat = estimate->firstBeatSeconds - latency;
  const double beat = 60.0 / estimate->bpm;
  while (firstBeat < 0.0) firstBeat += beat;
  result.bpm = estimate->bpm;
  result.grid = BeatGrid::Constant(firstBeat, estimate->bpm);
  return result;
}

}  // namespace engine
