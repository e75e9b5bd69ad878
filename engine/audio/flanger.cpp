#include "engine/audio/flanger.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/dsp_target.h"

namespace engine {
namespace {

constexpr double kLfoHz = 0.2;
constexpr float kMinDelaySeconds = 0.001f;
constexpr float kSweepSeconds = 0.006f;
constexpr float kFeedback = 0.5f;

}  // namespace

void Flanger::Prepare(float sampleRate) {
  sampleRate_ = std::min(sampleRate, 192000.0f);
  lineL_ = std::make_unique<float[]>(kSize);
  lineR_ = std::make_unique<float[]>(kSize);
  Reset();
}

void Flanger::Reset() noexcept {
  std::fill_n(lineL_.get(), kSize, 0.0f);
  std::fill_n(lineR_.get(), kSize, 0.0f);
  write_ = 0;
  phase_ = 0;
}

AUDIO_DSP_CLONES void Flanger::Process(float* left, float* right, int frames, SmoothedValue::Ramp mix) noexcept {
  const double phaseStep = kLfoHz / sampleRate_;
  const double endPhase = phase_ + phaseStep * frames;
  if (mix.from == 0.0f && mix.to == 0.0f) {
    // Dry: keep the line filled so a later sweep starts from real signal.
    for (int i = 0; i < frames; ++i) {
      lineL_[write_] = left[i];
      lineR_[write_] = right[i];
      write_ = (write_ + 1) & (kSize - 1);
    }
    phase_ = endPhase - std::floor(endPhase);
    return;
  }
  // The sweep moves so slowly that a straight line between the block's ends follows the sine.
  auto delayAt = [&](double turns) {
    return (kMinDelaySeconds + kSweepSeconds * 0.5f * float(1.0 + std::sin(2.0 * std::numbers::pi * turns))) *
           sampleRate_;
  };
  const float dl0 = delayAt(phase_), dl1 = delayAt(endPhase);
  const float dr0 = delayAt(phase_ - 0.25), dr1 = delayAt(endPhase - 0.25);
  // Read positions stay positive (a whole line ahead), so truncation is floor. The write
  // position is counted in float too: it stays far below 2^24, and converting it from an int
  // every sample would cost more than the reads.
  auto read = [](const float* line, float pos) {
    const int whole = int(pos);
    const float t = pos - float(whole);
    const int i0 = whole & (kSize - 1);
    const int i1 = (i0 + 1) & (kSize - 1);
    return line[i0] + (line[i1] - line[i0]) * t;
  };
  const float inv = 1.0f / float(frames);
  const float ddl = (dl1 - dl0) * inv, ddr = (dr1 - dr0) * inv, dm = (mix.to - mix.from) * inv;
  float delayL = dl0, delayR = dr0, m = mix.from;
  float writePos = float(write_ + kSize);
  float* lineL = lineL_.get();
  float* lineR = lineR_.get();
  for (int i = 0; i < frames; ++i) {
    delayL += ddl, delayR += ddr, m += dm;
    const float wl = read(lineL, writePos - delayL);
    const float wr = read(lineR, writePos - delayR);
    writePos += 1.0f;
    const float fb = kFeedback * m;
    lineL[write_] = left[i] + fb * wl;
    lineR[write_] = right[i] + fb * wr;
    write_ = (write_ + 1) & (kSize - 1);
    const float dry = 1.0f - 0.5f * m, wet = 0.5f * m;
    left[i] = dry * left[i] + wet * wl;
    right[i] = dry * right[i] + wet * wr;
  }
  phase_ = endPhase - std::floor(endPhase);
}

}  // namespace engine
