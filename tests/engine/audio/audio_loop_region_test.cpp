/*
 * Renders a playing voice with a loop region set and compares its reported position with one
 * computed here from the frames rendered. The audio is then searched for steps steeper than the
 * tones themselves make. A second test checks that playback runs past the old end once the region
 * is cleared or the clip replaced.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_voice.h"
#include "engine/audio/sound_clip.h"
#include "support/audio_signal.h"
#include "support/audio_world.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;

TEST(AudioLoopRegionTest, SeamsAreSampleExactAndClickFreeAwayFromRateOne) {
  for (const double rate : {0.77, 1.37}) {
    SCOPED_TRACE(rate);
    testing_support::AudioWorld w;
    engine::AudioVoice& voice = w.AddVoice();
    voice.SetClip(testing_support::TwoTonesClip(3.0));
    voice.SetPitch(float(rate));
    voice.Play();
    // Not a whole number of either tone's periods: an unfaded seam would jump.
    const double start = 0.5, length = 0.3173;
    voice.SetLoopRegion(start, start + length);
    std::vector<float> out;
    size_t rendered = 0;
    for (int round = 0; round < 30; ++round) {
      const size_t frames = 3001 + 17 * size_t(round);  // blocks that do not line up with the seams
      const auto block = w.Render(frames);
      out.insert(out.end(), block.begin(), block.end());
      rendered += frames;
      // The rate goes through float as it does in SetPitch, so rounding cannot build up into a
      // false difference. At 0.77 the first block plays 3001 * 0.77 = 2310.77 frames, still ahead
      // of the region's end at 36042.93; past that end the distance from the region's start is
      // wrapped by its length.
      const double played = float(rate) * double(rendered);
      const double begin = start * kRate, span = length * kRate;
      const double expected = played < begin + span ? played : begin + std::fmod(played - begin, span);
      ASSERT_NEAR(double(voice.timeSamples()), std::floor(expected), 1.0) << "after " << rendered << " frames";
      ASSERT_NEAR(voice.time() * kRate, expected, 0.01) << "after " << rendered << " frames";
    }
    ASSERT_GT(double(rendered) * rate, (start + 3 * length) * kRate) << "several seams passed";
    for (int channel = 0; channel < 2; ++channel) {
      const double hz = channel == 0 ? 441.0 : 663.0, amplitude = channel == 0 ? 0.4 : 0.3;
      // The steepest step of a sine is its angular step per frame times its amplitude: about 0.034
      // for the left tone at 1.37. A quarter on top leaves room for the crossfade.
      const double ownStep = 2 * kPi * hz * rate / kRate * amplitude;
      EXPECT_LT(testing_support::MaxStep(testing_support::Channel(out, channel)), 1.25 * ownStep) << channel;
    }
  }
}

TEST(AudioLoopRegionTest, EndsWithItsClearAndWithANewClip) {
  testing_support::AudioWorld w;
  engine::AudioVoice& voice = w.AddVoice();
  voice.SetClip(testing_support::TwoTonesClip(2.0));
  voice.Play();
  voice.SetLoopRegion(0.0, 0.1);
  w.Render(kRate / 2);
  EXPECT_LT(voice.time(), 0.1);
  voice.ClearLoopRegion();
  w.Render(kRate / 2);
  EXPECT_GE(voice.time(), 0.5);
  EXPECT_LT(voice.time(), 0.61);
  // Were the region to outlive SetClip, the position after half a second would lie below 0.1
  // instead of near 0.5.
  voice.SetLoopRegion(0.0, 0.1);
  voice.SetClip(testing_support::TwoTonesClip(2.0));
  voice.Play();
  w.Render(kRate / 2);
  EXPECT_NEAR(voice.time(), 0.5, 0.01);
}

}  // namespace
