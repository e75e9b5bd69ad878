/*
 * Synthesises stereo clips with a known beat, and others with none, by adding short percussive
 * sounds into one interleaved buffer. The helpers add to what is already there, so sounds may
 * overlap, and they stop at the buffer's end. Randomness comes from a generator seeded inside each
 * call, so repeating a call in the same build gives the same samples.
 */
#include "beat_signal.h"

#include <cmath>
#include <random>
#include <vector>

namespace testing_support {
namespace {

constexpr double kPi = 3.14159265358979323846;

void AddKick(std::vector<float>& lr, size_t at, int rate, float gain) {
  const size_t frames = lr.size() / 2;
  for (size_t i = 0; i < size_t(rate * 0.15) && at + i < frames; ++i) {
    const double t = double(i) / rate;
    // The sine's phase is the integral of a falling pitch, 50 + 2400 * exp(-40t) Hz: it starts at
    // 2450 Hz and is near 56 Hz when the burst ends at 0.15 s.
    const float v = gain * float(std::exp(-t * 30.0) * std::sin(2 * kPi * (50.0 * t + 60.0 * (1 - std::exp(-t * 40)))));
    lr[2 * (at + i)] += v;
    lr[2 * (at + i) + 1] += v;
  }
}

// Channel 0 writes only the left side, 1 only the right, and any other value both. One random
// number is drawn per frame whichever side is written.
void AddNoiseBurst(std::vector<float>& lr, size_t at, int rate, float gain, double decay, int channel,
                   std::mt19937& rng) {
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  const size_t frames = lr.size() / 2;
  for (size_t i = 0; i < size_t(rate * 0.08) && at + i < frames; ++i) {
    const float v = gain * float(std::exp(-double(i) / rate * decay)) * noise(rng);
    if (channel != 1) lr[2 * (at + i)] += v;
    if (channel != 0) lr[2 * (at + i) + 1] += v;
  }
}

}  // namespace

engine::SoundClipPtr BeatClip(const BeatSignal& s) {
  const size_t frames = static_cast<size_t>(s.seconds * s.frequency);
  std::vector<float> lr(2 * frames, 0.0f);
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / s.frequency;
    const float chord = 0.05f * float(std::sin(2 * kPi * 220 * t) + std::sin(2 * kPi * 277.2 * t));
    lr[2 * i] += chord;
    lr[2 * i + 1] += chord;
  }
  std::mt19937 rng(7);
  const double beat = 60.0 / s.bpm;
  for (int n = 0;; ++n) {
    const double t = s.firstBeatSeconds + n * beat;
    // With the default signal a beat lasts 0.5 s, so kicks fall at 0.25 to 11.75 s, 24 in all; the
    // last hat would start at 12.0 s, the very end, and adds nothing.
    if (t >= s.seconds) break;
    AddKick(lr, size_t(std::llround(t * s.frequency)), s.frequency, 0.6f);
    // n counts from zero, so odd values are the second and fourth beats of a bar.
    if (n % 2 == 1) AddNoiseBurst(lr, size_t(std::llround(t * s.frequency)), s.frequency, 0.3f, 40.0, 1, rng);
    AddNoiseBurst(lr, size_t(std::llround((t + beat / 2) * s.frequency)), s.frequency, 0.4f, 50.0, 2, rng);
  }
  return engine::SoundClip::CreateFloat("beat", std::move(lr), 2, s.frequency);
}

engine::SoundClipPtr NoiseClip(double seconds, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
  std::vector<float> lr(2 * static_cast<size_t>(seconds * 44100));
  for (float& v : lr) v = noise(rng);
  return engine::SoundClip::CreateFloat("noise", std::move(lr), 2, 44100);
}

engine::SoundClipPtr RandomClicksClip(double seconds, unsigned seed) {
  std::mt19937 rng(seed);
  std::exponential_distribution<double> gap(3.0);  // three a second on average
  std::vector<float> lr(2 * static_cast<size_t>(seconds * 44100));
  // Each gap is drawn after the previous click's start, not its end, so clicks can overlap and
  // sum.
  for (double t = gap(rng); t < seconds; t += gap(rng))
    AddNoiseBurst(lr, static_cast<size_t>(t * 44100), 44100, 0.5f, 60.0, 2, rng);
  return engine::SoundClip::CreateFloat("clicks", std::move(lr), 2, 44100);
}

}  // namespace testing_support
