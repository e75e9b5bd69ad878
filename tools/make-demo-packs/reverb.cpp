/*
 * Adds a stereo tail to a mix from a mono send. Each pair of send samples is averaged to one
 * half-rate sample, high-passed, delayed, and run through two channels whose delay lines differ
 * slightly in length. The result is interpolated back to the full rate and added to the output.
 * All delay state lives inside one call, so every call starts from silence and the tail stops
 * where the buffer does.
 */
#include "reverb.h"

#include <array>
#include <cstddef>

#include "svf_filter.h"

namespace demo_packs {
namespace {

// The tail runs at half the sample rate: it holds little above 10 kHz, and this halves its cost.
constexpr std::array<size_t, 4> kCombs = {558, 639, 711, 779};
constexpr std::array<size_t, 2> kAllPasses = {278, 171};
// Added to every delay length of the right channel, so the two sides decorrelate and the mono send
// comes out wide.
constexpr size_t kSpread = 12;
constexpr size_t kPreDelay = 220;

struct Channel {
  std::array<std::vector<float>, 4> combs;
  std::array<size_t, 4> combPos{};
  std::array<float, 4> combStore{};
  std::array<std::vector<float>, 2> allPasses;
  std::array<size_t, 2> allPassPos{};

  explicit Channel(size_t spread) {
    for (size_t c = 0; c < kCombs.size(); ++c) combs[c].assign(kCombs[c] + spread, 0.0f);
    for (size_t a = 0; a < kAllPasses.size(); ++a) allPasses[a].assign(kAllPasses[a] + spread, 0.0f);
  }

  float Process(float in, float feedback, float damp) {
    float sum = 0.0f;
    for (size_t c = 0; c < combs.size(); ++c) {
      float y = combs[c][combPos[c]];
      // A one-pole low-pass inside the feedback loop: each pass loses more treble, so the tail
      // darkens as it fades.
      combStore[c] = y * (1.0f - damp) + combStore[c] * damp;
      combs[c][combPos[c]] = in + combStore[c] * feedback;
      if (++combPos[c] == combs[c].size()) combPos[c] = 0;
      sum += y;
    }
    for (size_t a = 0; a < allPasses.size(); ++a) {
      float buffered = allPasses[a][allPassPos[a]];
      float y = buffered - sum;
      // The all-passes thicken the echoes of the combs without adding a decay as long as theirs.
      allPasses[a][allPassPos[a]] = sum + buffered * 0.5f;
      if (++allPassPos[a] == allPasses[a].size()) allPassPos[a] = 0;
      sum = y;
    }
    return sum;
  }
};

}  // namespace

// Feedback runs from 0.7 to 0.98 for sizes 0 to 1. It has to stay below 1, or the combs would
// never die away.
Reverb::Reverb(float size, float damping) : feedback_(0.7f + 0.28f * size), damping_(0.1f + 0.6f * damping) {}

void Reverb::Process(const std::vector<float>& send, StereoBuffer& out, float wet) {
  Channel left(0), right(kSpread);
  std::vector<float> pre(kPreDelay, 0.0f);
  size_t prePos = 0;
  SvfFilter high(SvfFilter::Mode::HighPass);
  high.Set(125.0f, 0.0f);  // at the half rate: 250 Hz
  const size_t n = std::min(send.size(), out.Frames());
  const float gain = wet * 0.12f;
  float lastL = 0.0f, lastR = 0.0f;
  // One half-rate step per two frames; if the length is odd, the last frame gets no reverb.
  for (size_t i = 0; i + 1 < n; i += 2) {
    // Read before the write, so the delay is the full 220 half-rate steps, or 440 frames.
    float in = pre[prePos];
    pre[prePos] = high.Process(0.5f * (send[i] + send[i + 1]));
    if (++prePos == pre.size()) prePos = 0;
    float l = left.Process(in, feedback_, damping_) * gain;
    float r = right.Process(in, feedback_, damping_) * gain;
    // Linear interpolation back to the full rate: with 0.2 before and 0.4 now, the pair receives
    // 0.3 and 0.4.
    out.left[i] += 0.5f * (lastL + l);
    out.right[i] += 0.5f * (lastR + r);
    out.left[i + 1] += l;
    out.right[i + 1] += r;
    lastL = l;
    lastR = r;
  }
}

}  // namespace demo_packs
