/*
 * Plays known clips through a deck's mixer group, renders the output and judges it by its
 * difference from the source, its level, its tone amplitudes or its largest step between samples.
 * To play something, a test builds an AudioWorld, adds a voice, routes it to the "Left" or "Right"
 * group and sets parameters by name through MixerParams. Parameters glide to a new value instead
 * of jumping, so tests that measure a settled effect first render and discard some frames. Others
 * keep those frames, because the transition is what they check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/audio_voice.h"
#include "engine/audio/mixer_params.h"
#include "support/audio_signal.h"
#include "support/audio_world.h"

using namespace engine;
using testing_support::AudioWorld;

namespace {

// Stereo noise with a different signal per channel, at about -12 dBFS.
SoundClipPtr NoiseClip(double seconds) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-0.25f, 0.25f);
  std::vector<float> data(size_t(seconds * 44100) * 2);
  for (float& v : data) v = u(rng);
  return SoundClip::CreateFloat("noise", std::move(data), 2, 44100);
}

// Three tones, one at the centre of each band; the right channel carries them four times quieter,
// so a channel that takes the other's output shows in its level.
constexpr float kLeftToneLevel = 0.2f, kRightToneLevel = 0.05f;
// The three sines can add up to 3 at most, so peaks stay within 0.6 on the left and 0.15 on the
// right, which leaves the sum below full scale.
SoundClipPtr ThreeToneClip(double seconds) {
  const size_t frames = size_t(seconds * 44100);
  std::vector<float> data(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / 44100;
    const double v = std::sin(2 * std::numbers::pi * 60 * t) + std::sin(2 * std::numbers::pi * 1000 * t) +
                     std::sin(2 * std::numbers::pi * 16000 * t);
    data[2 * i] = float(kLeftToneLevel * v);
    data[2 * i + 1] = float(kRightToneLevel * v);
  }
  return SoundClip::CreateFloat("tones", std::move(data), 2, 44100);
}

TEST(MixerChainTest, DeckGroupsExposeTheSevenParametersByName) {
  AudioWorld w;
  for (const char* group : {"Right", "Left"}) {
    for (const auto& name : MixerParams::ParameterNames()) {
      float v = -1;
      ASSERT_TRUE(MixerParams::GetFloat(group, name, v)) << group << " " << name;
      EXPECT_EQ(v, name == "Flange" || name == "Echo" || name == "Distor" ? 0.0f : 1.0f) << name;
    }
    EXPECT_TRUE(MixerParams::SetFloat(group, "Low", 1.7f));
    float v = 0;
    MixerParams::GetFloat(group, "Low", v);
    EXPECT_FLOAT_EQ(v, 1.7f);
    MixerParams::SetFloat(group, "Echo", 3.0f);
    MixerParams::GetFloat(group, "Echo", v);
    EXPECT_EQ(v, 1.0f) << "values are clamped to the parameter's range";
  }
  float v;
  EXPECT_FALSE(MixerParams::SetFloat("Right", "PitchRight", 1.0f)) << "names carry no deck suffix";
  EXPECT_FALSE(MixerParams::SetFloat("Middle", "Pitch", 1.0f));
  EXPECT_FALSE(MixerParams::GetFloat("Right", "pitch", v)) << "names are case-sensitive";
}

TEST(MixerChainTest, NeutralChainIsTransparentEvenAfterEffectsWereUsed) {
  AudioWorld w;
  const auto clip = NoiseClip(3.0);
  AudioVoice& voice = w.AddVoice();
  voice.SetClip(clip);
  voice.SetOutputGroup("Right");
  voice.Play();
  const MixerGroup deck = MixerParams::FindGroup("Right");

  // Notes where the voice stands in the clip, renders, then compares with the same frames read
  // straight from the clip, so even one frame of delay would show as a large error. The test uses
  // 8192 + 22050 + 22050 + 8192 = 60484 frames, well inside the 132300 of the three-second clip.
  auto maxError = [&](size_t frames) {
    const int64_t start = voice.timeSamples();
    const auto out = w.Render(frames);
    std::vector<float> ref(frames * 2);
    clip->GetData(ref.data(), frames, size_t(start));
    double err = 0;
    for (size_t i = 0; i < out.size(); ++i) err = std::max(err, double(std::fabs(out[i] - ref[i])));
    return err;
  };
  EXPECT_LT(testing_support::Db(maxError(8192)), -90.0) << "untouched deck";

  for (const char* p : {"Flange", "Echo", "Distor"}) deck.SetFloat(p, 0.7f);
  for (const char* p : {"Low", "Mid", "High"}) deck.SetFloat(p, 1.6f);
  w.Render(22050);
  for (const char* p : {"Flange", "Echo", "Distor"}) deck.SetFloat(p, 0.0f);
  for (const char* p : {"Low", "Mid", "High"}) deck.SetFloat(p, 1.0f);
  w.Render(22050);  // glides and the equaliser's crossfade back to bypass
  EXPECT_LT(testing_support::Db(maxError(8192)), -90.0) << "back at neutral";
}

TEST(MixerChainTest, EachBandKillsItsCentreAndLeavesTheOthers) {
  struct Band {
    const char* name;
    double centreHz;
  };
  const Band bands[] = {{"Low", 60.0}, {"Mid", 1000.0}, {"High", 16000.0}};
  for (const Band& killed : bands) {
    SCOPED_TRACE(killed.name);
    AudioWorld w;
    AudioVoice& voice = w.AddVoice();
    voice.SetClip(ThreeToneClip(2.0));
    voice.SetOutputGroup("Left");
    voice.Play();
    MixerParams::SetFloat("Left", killed.name, 0.0f);
    // While the equaliser fades in, the quiet right channel never takes the loud left one's level.
    const auto engaging = testing_support::Channel(w.Render(22050), 1);
    float rightPeak = 0;
    for (float v : engaging) rightPeak = std::max(rightPeak, std::fabs(v));
    // All three tones at the right channel's level peak at 3 * 0.05 = 0.15, and the margin makes
    // it 0.165. Left samples reach well above that, so a swap between channels goes over the
    // bound.
    EXPECT_LT(rightPeak, 3 * kRightToneLevel * 1.1f);
    // Half a second holds 30, 500 and 8000 whole cycles of the three tones, so measuring one is
    // not disturbed by the others.
    const auto out = w.Render(44100 / 2);
    for (int channel : {0, 1}) {
      const auto samples = testing_support::Channel(out, channel);
      const float toneLevel = channel == 0 ? kLeftToneLevel : kRightToneLevel;
      for (const Band& b : bands) {
        const double level = testing_support::Db(testing_support::ToneAmplitude(samples, b.centreHz) / toneLevel);
        // Both loops go over the same array by reference, so equal addresses mean the same band;
        // iterating by value would break this comparison.
        if (&b == &killed)
          EXPECT_LT(level, -30.0) << b.name << " tone, channel " << channel;
        else
          EXPECT_NEAR(level, 0.0, 1.0) << b.name << " tone, channel " << channel;
      }
    }
  }
}

}  // namespace

namespace {

TEST(MixerChainTest, ParameterJumpsGlideWithoutClicks) {
  // A 100 Hz tone moves by at most 0.0071 per sample; a parameter applied in one step would
  // jump by a large part of the amplitude.
  struct Jump {
    const char* parameter;
    float value;
  };
  const Jump jumps[] = {{"Low", 0.0f},    {"Low", 2.0f},   {"Mid", 0.0f},   {"Echo", 1.0f},
                        {"Flange", 1.0f}, {"Pitch", 2.0f}, {"Pitch", 0.0f}, {"Distor", 0.2f}};
  for (const Jump& j : jumps) {
    SCOPED_TRACE(std::string(j.parameter) + " to " + std::to_string(j.value));
    AudioWorld w;
    AudioVoice& voice = w.AddVoice();
    voice.SetClip(testing_support::SineClip(100, 2.0));
    voice.SetOutputGroup("Left");
    voice.Play();
    auto before = testing_support::Channel(w.Render(4410), 0);
    MixerParams::SetFloat("Left", j.parameter, j.value);
    const auto after = testing_support::Channel(w.Render(8820), 0);
    // The two stretches are joined so that the step across the moment of the change is measured
    // too.
    before.insert(before.end(), after.begin(), after.end());
    // A change to 2.0 can double the tone's height or its frequency, and so its steepest step, to
    // about 0.0142. The bound of 0.016 allows that but not a sudden change.
    EXPECT_LT(testing_support::MaxStep(before), 0.016);
  }
  AudioWorld w;  // the voice's own volume and mute glide too
  AudioVoice& voice = w.AddVoice();
  // On a constant signal any step comes from the gain alone. Falling from 0.9 in steps below 0.01
  // takes more than 90 samples, and it must reach exactly zero within 1024.
  voice.SetClip(testing_support::ConstantClip(0.9f, 44100));
  voice.Play();
  auto out = testing_support::Channel(w.Render(1024), 0);
  voice.SetVolume(0.0f);
  auto faded = testing_support::Channel(w.Render(1024), 0);
  out.insert(out.end(), faded.begin(), faded.end());
  EXPECT_LT(testing_support::MaxStep(out), 0.01);
  EXPECT_EQ(out.back(), 0.0f);
}

TEST(MixerChainTest, EffectsDoWhatTheirNamesSay) {
  auto render = [](const char* parameter, float value, SoundClipPtr clip, size_t skip, size_t frames) {
    AudioWorld w;
    AudioVoice& voice = w.AddVoice();
    voice.SetClip(std::move(clip));
    voice.SetOutputGroup("Right");
    MixerParams::SetFloat("Right", parameter, value);
    // Lets the parameter glide for 512 frames before the voice plays, so the change is not mixed
    // up with the start of the clip.
    w.Render(512);
    voice.Play();
    w.Render(skip);
    return testing_support::Channel(w.Render(frames), 0);
  };
  // Echo: a 0.2 s burst keeps sounding long after it ended, and the tail still dies away.
  const auto burst = testing_support::SineClip(440, 0.2);
  const auto echo = render("Echo", 1.0f, burst, 44100, 44100);  // the second after the first
  const auto late = render("Echo", 1.0f, burst, 44100 * 14, 44100);
  EXPECT_GT(testing_support::Db(testing_support::Rms(echo)), -30.0);
  EXPECT_LT(testing_support::Db(testing_support::Rms(late)), testing_support::Db(testing_support::Rms(echo)) - 40.0);
  EXPECT_EQ(testing_support::Rms(render("Echo", 0.0f, burst, 44100, 44100)), 0.0);

  // Distortion: a clean tone gains overtones but keeps roughly its level.
  const auto tone = testing_support::SineClip(440, 1.0, 0.25f);
  const auto dist = render("Distor", 1.0f, tone, 4410, 16384);
  // A 440 Hz sine has nothing at 1320 Hz, so whatever is found there was added by the effect.
  EXPECT_GT(testing_support::ToneAmplitude(dist, 3 * 440), 0.02) << "third harmonic";
  EXPECT_NEAR(testing_support::Db(testing_support::Rms(dist) / (0.25 / std::sqrt(2.0))), 0.0, 4.0);

  // Flanger: a steady tone's level moves as the sweep passes its notches.
  const auto flanged = render("Flange", 1.0f, testing_support::SineClip(3000, 6.0), 0, 44100 * 5);
  double lo = 1, hi = 0;
  // Measures the level in windows of 2048 frames, about 46 ms: long enough to average many cycles
  // of 3000 Hz, short enough that the sweep's swings are not averaged away. lo and hi start
  // reversed so the first window replaces both.
  for (size_t i = 0; i + 2048 <= flanged.size(); i += 2048) {
    const double rms = testing_support::Rms(std::span(flanged).subspan(i, 2048));
    lo = std::min(lo, rms), hi = std::max(hi, rms);
  }
  EXPECT_GT(testing_support::Db(hi / lo), 6.0);
}

}  // namespace
