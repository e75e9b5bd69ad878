/*
 * Checks a stereo peak limiter in two settings: at the end of the audio graph, fed by a playing
 * voice, and on its own with hand-filled buffers. In both, a mix under the ceiling must come out
 * unchanged to the last bit and a louder one must be scaled down by one gain shared by both
 * channels. The limiter keeps that gain between blocks, so the second test's steps build on each
 * other and their order matters.
 */
#include "engine/audio/master_limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <span>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "support/audio_world.h"

using engine::MasterLimiter;

namespace {

constexpr float kT = MasterLimiter::kCeiling;

// Interleaved stereo, a different tone per channel, each at its own peak.
engine::SoundClipPtr TwoTones(double seconds, float peakLeft, float peakRight) {
  const size_t frames = size_t(seconds * 44100);
  std::vector<float> data(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / 44100;
    data[2 * i] = peakLeft * float(std::sin(2 * std::numbers::pi * 441 * t));
    // 661.5 Hz is one and a half times 441 Hz, so both tones repeat together every 200 frames and
    // their product averages to zero over that span. The leak check below relies on this.
    data[2 * i + 1] = peakRight * float(std::sin(2 * std::numbers::pi * 661.5 * t + 0.3));
  }
  return engine::SoundClip::CreateFloat("tones", std::move(data), 2, 44100);
}

float Peak(std::span<const float> s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

// The graph's whole output path: a voice on the master, the output tap, the rendered block.
TEST(AudioMasterLimiterTest, QuietMixPassesBitForBitAndALoudOneNeverPassesTheThreshold) {
  struct Case {
    float left, right;
    bool limited;
  };
  for (const Case c :
       {Case{0.999f, 0.5f, false}, Case{0.2f, 0.88f, false}, Case{0.3f, 1.79f, true}, Case{1.5f, 1.2f, true}}) {
    testing_support::AudioWorld w;
    auto clip = TwoTones(0.5, c.left, c.right);
    auto& voice = w.AddVoice();
    voice.SetClip(clip);
    voice.Play();
    std::vector<float> tapped;
    const int tap = engine::AudioListener::SubscribeOutput(
        [&](std::span<const float> b, int) { tapped.insert(tapped.end(), b.begin(), b.end()); });
    w.world().Step();
    const std::vector<float> out = w.Render(8192);
    // The callback writes to tapped, a local of this loop body, so it has to be unsubscribed
    // before the pass ends.
    engine::AudioListener::UnsubscribeOutput(tap);
    ASSERT_EQ(tapped.size(), out.size());
    EXPECT_EQ(tapped, out) << "the tap hears the limited signal";

    std::vector<float> source(out.size());
    ASSERT_TRUE(clip->GetData(source.data(), 8192, 0));
    if (!c.limited) {
      EXPECT_EQ(out, source) << c.left;
      EXPECT_EQ(w.audio().graph().limiter().gain(), 1.0f);
      continue;
    }
    EXPECT_LE(Peak(out), kT) << c.left << " " << c.right;
    EXPECT_GT(Peak(out), 0.85f * kT) << "limited, not muted";
    // Each channel keeps its own tone: the louder one does not leak into the other.
    double cross = 0, own = 0;
    for (size_t i = 0; i < out.size(); i += 2) own += out[i] * source[i], cross += out[i] * source[i + 1];
    EXPECT_GT(own, 10 * std::fabs(cross));
  }
}

TEST(AudioMasterLimiterTest, GainRecoversToExactlyOneAndBadSamplesLeaveSilent) {
  MasterLimiter limiter(44100);
  std::vector<float> l(256, 1.6f), r(256, -0.2f);
  // The gain is 1 / 1.6 = 0.625 from the first sample on, so r[0] falls too although -0.2 is far
  // below the ceiling.
  limiter.Process(l.data(), r.data(), 256);
  EXPECT_LE(Peak(l), kT);
  EXPECT_FLOAT_EQ(r[0], -0.2f * kT / 1.6f) << "one gain for both channels";
  EXPECT_FLOAT_EQ(limiter.gain(), 1.0f / 1.6f);

  // Quiet material: the gain climbs back; once it is 1 again, samples pass bit for bit.
  std::vector<float> ql(256), qr(256);
  // 516 blocks of 256 samples, about three seconds, with peaks of at most 0.7 so that nothing
  // calls for a lower gain.
  for (int block = 0; block < 44100 * 3 / 256; ++block) {
    for (int k = 0; k < 256; ++k)
      ql[size_t(k)] = 0.7f * std::sin(0.05f * float(k + block)), qr[size_t(k)] = -ql[size_t(k)] / 3;
    limiter.Process(ql.data(), qr.data(), 256);
  }
  EXPECT_EQ(limiter.gain(), 1.0f);
  std::vector<float> a(256, 1.0f), b(256, -0.8f);
  limiter.Process(a.data(), b.data(), 256);
  EXPECT_EQ(a, std::vector<float>(256, 1.0f));
  EXPECT_EQ(b, std::vector<float>(256, -0.8f));

  std::vector<float> bad{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.5f};
  std::vector<float> other{0.1f, -std::numeric_limits<float>::infinity(), 0.5f};
  limiter.Process(bad.data(), other.data(), 3);
  EXPECT_EQ(bad[0], 0.0f);
  EXPECT_EQ(bad[1], 0.0f);
  EXPECT_EQ(other[1], 0.0f);
  // An infinity counted as a peak, or a NaN kept in the gain, would spoil this good sample that
  // follows.
  EXPECT_FLOAT_EQ(bad[2], 0.5f);
}

}  // namespace
