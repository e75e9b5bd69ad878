#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/mixer_params.h"
#include "engine/audio/sample_fifo.h"
#include "support/audio_world.h"

using namespace engine;
using testing_support::AudioWorld;

namespace {

constexpr size_t kFrames = 8192;
constexpr size_t kSettled = 4096;  // past the knobs' 10 ms glides

// Two tones, a different one per channel, so a swapped or summed channel shows.
SoundClipPtr TwoToneClip(double leftHz, double rightHz, float level) {
  const size_t frames = 44100;
  std::vector<float> data(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / 44100;
    data[2 * i] = float(level * std::sin(2 * std::numbers::pi * leftHz * t));
    data[2 * i + 1] = float(0.6 * level * std::sin(2 * std::numbers::pi * rightHz * t));
  }
  return SoundClip::CreateFloat("tones", std::move(data), 2, 44100);
}

struct Take {
  std::vector<float> device, tap, cue;
};

struct Setup {
  bool cueLeft = false, cueRight = false;
  float leftVolume = 1, rightVolume = 1;
  float mix = 0, volume = 1;
  CueOutputMode mode = CueOutputMode::Stereo;
};

// Both decks play their own tones; the left deck runs pitched and through an echo, so the cue
// must come after the deck's pitch and effects.
Take Play(const Setup& s) {
  AudioWorld w;
  AudioGraph& graph = w.audio().graph();
  MixerParams::SetFloat("Left", "Pitch", 1.25f);
  MixerParams::SetFloat("Left", "Echo", 0.4f);
  MixerParams::SetFloat("Right", "High", 0.3f);
  for (const bool left : {true, false}) {
    AudioVoice& voice = w.AddVoice(left ? "LeftVoice" : "RightVoice");
    voice.SetClip(left ? TwoToneClip(300, 450, 0.3f) : TwoToneClip(700, 1100, 0.25f));
    voice.SetOutputGroup(left ? "Left" : "Right");
    voice.SetVolume(left ? s.leftVolume : s.rightVolume);
    voice.SetLoop(true);
    voice.Play();
  }
  CueBus& cue = graph.cue();
  cue.SetCued(graph.FindGroup("Left"), s.cueLeft);
  cue.SetCued(graph.FindGroup("Right"), s.cueRight);
  cue.SetMix(s.mix);
  cue.SetVolume(s.volume);
  cue.SetMode(s.mode);
  SampleFifo cueFifo(kFrames * 2);
  graph.SetCueFifo(&cueFifo);
  Take take;
  const int tap = AudioListener::SubscribeOutput(
      [&take](std::span<const float> b, int) { take.tap.insert(take.tap.end(), b.begin(), b.end()); });
  take.tap.reserve(kFrames * 2);
  take.device = w.Render(kFrames);
  AudioListener::UnsubscribeOutput(tap);
  graph.SetCueFifo(nullptr);
  take.cue.resize(cueFifo.Available());
  cueFifo.Read(take.cue.data(), take.cue.size());
  return take;
}

double MaxDifference(const std::vector<float>& a, const std::vector<float>& b, size_t fromFrame = 0) {
  double worst = 0;
  for (size_t i = fromFrame * 2; i < std::min(a.size(), b.size()); ++i)
    worst = std::max(worst, double(std::fabs(a[i] - b[i])));
  return a.size() == b.size() ? worst : 1e9;
}

double ChannelPeak(const std::vector<float>& v, int channel) {
  double peak = 0;
  for (size_t i = size_t(channel); i < v.size(); i += 2) peak = std::max(peak, double(std::fabs(v[i])));
  return peak;
}

}  // namespace

// The left deck with its fader down is cued: the headphones hear it exactly as it would sound
// at full level, while the master, its tap (the recorder's source) stay exactly as uncued.
TEST(AudioCueBusTest, CueHearsTheDeckAfterItsEffectsAndNeverReachesTheMaster) {
  const Take cued = Play({.cueLeft = true, .leftVolume = 0, .rightVolume = 0.5f});
  const Take uncued = Play({.leftVolume = 0, .rightVolume = 0.5f});
  const Take leftAlone = Play({.leftVolume = 1, .rightVolume = 0});

  EXPECT_EQ(cued.device, uncued.device) << "cueing changed the master";
  EXPECT_EQ(cued.tap, cued.device) << "the tap must hear the master only";
  ASSERT_EQ(cued.cue.size(), kFrames * 2);
  EXPECT_LT(MaxDifference(cued.cue, leftAlone.device), 1e-5) << "the cue is the left deck before its volume";
  EXPECT_GT(ChannelPeak(cued.cue, 0), 0.2);
  EXPECT_GT(ChannelPeak(cued.cue, 1), 0.1);
  EXPECT_GT(MaxDifference(cued.cue, uncued.device), 0.1);
  EXPECT_EQ(ChannelPeak(uncued.cue, 0) + ChannelPeak(uncued.cue, 1), 0.0) << "nothing cued: silent headphones";
}

// The mix knob blends cue and master, the volume scales both; both decks cued sum.
TEST(AudioCueBusTest, MixAndVolumeSetWhatTheHeadphonesHear) {
  const Take master = Play({.leftVolume = 0, .rightVolume = 0.5f});
  const Take leftAlone = Play({.leftVolume = 1, .rightVolume = 0});
  const Take rightAlone = Play({.leftVolume = 0, .rightVolume = 1});
  const Take blended = Play({.cueLeft = true, .leftVolume = 0, .rightVolume = 0.5f, .mix = 0.25f, .volume = 0.8f});
  const Take both = Play({.cueLeft = true, .cueRight = true, .leftVolume = 0, .rightVolume = 0.5f, .volume = 0.5f});
  std::vector<float> want(kFrames * 2), wantBoth(kFrames * 2);
  for (size_t i = 0; i < want.size(); ++i) {
    want[i] = 0.8f * (0.75f * leftAlone.device[i] + 0.25f * master.device[i]);
    wantBoth[i] = 0.5f * (leftAlone.device[i] + rightAlone.device[i]);
  }
  EXPECT_LT(MaxDifference(blended.cue, want, kSettled), 1e-4);
  EXPECT_LT(MaxDifference(both.cue, wantBoth, kSettled), 1e-4);
  EXPECT_EQ(blended.device, master.device);
}

// Split: the device's left channel is the master in mono, its right the headphones in mono;
// the tap still gets the stereo master.
TEST(AudioCueBusTest, SplitModeSendsMasterLeftAndHeadphonesRight) {
  const Take stereo = Play({.cueLeft = true, .leftVolume = 0, .rightVolume = 0.5f});
  const Take split = Play({.cueLeft = true, .leftVolume = 0, .rightVolume = 0.5f, .mode = CueOutputMode::Split});
  EXPECT_EQ(split.tap, stereo.device);
  EXPECT_EQ(split.cue, stereo.cue);
  double worst = 0;
  for (size_t k = 0; k < kFrames; ++k) {
    const float master = 0.5f * (stereo.device[2 * k] + stereo.device[2 * k + 1]);
    const float phones = 0.5f * (stereo.cue[2 * k] + stereo.cue[2 * k + 1]);
    worst = std::max(
        {worst, double(std::fabs(split.device[2 * k] - master)), double(std::fabs(split.device[2 * k + 1] - phones))});
  }
  EXPECT_LT(worst, 1e-6);
  EXPECT_GT(MaxDifference(split.device, stereo.device), 0.05);
}
