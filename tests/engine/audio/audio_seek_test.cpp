#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <span>
#include <vector>

#include "engine/audio/audio_voice.h"
#include "engine/audio/sound_clip.h"
#include "support/audio_signal.h"
#include "support/audio_world.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;
constexpr size_t kFadeFrames = 221;  // 5 ms

std::vector<float> Tail(const std::vector<float>& stereo, size_t fromFrame) {
  return {stereo.begin() + std::ptrdiff_t(2 * fromFrame), stereo.end()};
}

struct Jump {
  const char* name;
  double rate;
  std::vector<double> targets;  // seconds, each set in the same block
};

// A jump on a playing voice crossfades from the old position to the new one: no step above the
// tones' own, and afterwards the voice plays exactly what a voice started at the target plays.
TEST(AudioSeekTest, AJumpWhilePlayingCrossfadesAndLandsExactly) {
  const Jump jumps[] = {
      {"forward at rate 1", 1.0, {1.2345}},
      {"back at 1.06", 1.06, {0.4321}},
      {"twice in one block at 0.91", 0.91, {2.0, 0.777}},
  };
  const auto clip = testing_support::TwoTonesClip(3.0);
  for (const Jump& jump : jumps) {
    SCOPED_TRACE(jump.name);
    const double target = jump.targets.back();
    constexpr size_t kAfter = 4000;

    testing_support::AudioWorld reference;
    engine::AudioVoice& still = reference.AddVoice();
    still.SetClip(clip);
    still.SetPitch(float(jump.rate));
    still.SetTime(target);
    still.Play();
    const std::vector<float> expected = reference.Render(kAfter);

    testing_support::AudioWorld w;
    engine::AudioVoice& voice = w.AddVoice();
    voice.SetClip(clip);
    voice.SetPitch(float(jump.rate));
    voice.Play();
    std::vector<float> out = w.Render(3001);
    for (const double t : jump.targets) voice.SetTime(t);
    EXPECT_NEAR(voice.time(), target, 1e-9) << "the new position reads back at once";
    const std::vector<float> after = w.Render(kAfter);
    out.insert(out.end(), after.begin(), after.end());

    EXPECT_NEAR(voice.time() * kRate, target * kRate + double(float(jump.rate)) * double(kAfter), 0.01);
    for (int channel = 0; channel < 2; ++channel) {
      const double hz = channel == 0 ? 441.0 : 663.0, amplitude = channel == 0 ? 0.4 : 0.3;
      const double ownStep = 2 * kPi * hz * jump.rate / kRate * amplitude;
      EXPECT_LT(testing_support::MaxStep(testing_support::Channel(out, channel)), 1.25 * ownStep) << channel;
      const std::vector<float> got = testing_support::Channel(Tail(after, kFadeFrames), channel);
      const std::vector<float> want = testing_support::Channel(Tail(expected, kFadeFrames), channel);
      ASSERT_EQ(got.size(), want.size());
      for (size_t k = 0; k < got.size(); ++k) ASSERT_NEAR(got[k], want[k], 1e-5) << channel << " frame " << k;
    }
  }
}

// Positions set on a voice that is not sounding stay sample-exact: a start from a stopped voice
// begins at the target's own sample, with no fade from wherever it was before.
TEST(AudioSeekTest, AJumpOnAStoppedOrJustStartedVoiceIsNotFaded) {
  const auto clip = testing_support::TwoTonesClip(2.0);
  const std::function<void(engine::AudioVoice&)> orders[] = {
      [](engine::AudioVoice& v) { v.SetTimeSamples(30000), v.Play(); },
      [](engine::AudioVoice& v) { v.Play(), v.SetTimeSamples(30000); },
  };
  for (const auto& order : orders) {
    testing_support::AudioWorld w;
    engine::AudioVoice& voice = w.AddVoice();
    voice.SetClip(clip);
    w.Render(500);
    order(voice);
    const std::vector<float> out = w.Render(64);
    EXPECT_FLOAT_EQ(out[0], clip->SampleAt(30000, 0));
    EXPECT_FLOAT_EQ(out[1], clip->SampleAt(30000, 1));
    EXPECT_EQ(voice.timeSamples(), 30064);
  }
}

}  // namespace
