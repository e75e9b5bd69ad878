#pragma once
// The onset strength of a mono signal, frame by frame: aubio's phase vocoder and spectral
// descriptor, fed a hop at a time, so a whole track never needs a second copy in memory. Any
// thread; one object per thread.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class OnsetEnvelope {
 public:
  // `method` is one of aubio's spectral descriptors ("specflux", "hfc", "complex", "energy",
  // "phase", "specdiff", "kl", "mkl"); an unknown one falls back to "specflux".
  OnsetEnvelope(int sampleRate, int windowFrames, int hopFrames, const std::string& method);
  ~OnsetEnvelope();
  OnsetEnvelope(const OnsetEnvelope&) = delete;
  OnsetEnvelope& operator=(const OnsetEnvelope&) = delete;

  bool valid() const { return aubio_ != nullptr; }
  int hopFrames() const { return hop_; }
  // Envelope frames per second.
  double frameRate() const { return double(rate_) / hop_; }
  // Takes any number of samples; every completed hop appends one value to values().
  void Add(const float* samples, size_t count);
  const std::vector<float>& values() const { return values_; }

 private:
  int rate_, hop_;
  struct Aubio;
  std::unique_ptr<Aubio> aubio_;
  size_t filled_ = 0;
  std::vector<float> values_;
};

}  // namespace engine
