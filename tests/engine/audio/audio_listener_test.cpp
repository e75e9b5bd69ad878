/*
 * Checks the global listener: output taps, the global pause and the spectrum readout. An
 * AudioWorld renders a requested number of frames and returns them interleaved, and the tests
 * compare that result with what taps and spectra report. Listener functions are static and act on
 * shared state, so tests drop their subscriptions and lift the pause before they end.
 */
#include "engine/audio/audio_listener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/audio/audio_voice.h"
#include "engine/audio/mixer_params.h"
#include "support/audio_signal.h"
#include "support/audio_world.h"

using namespace engine;
using testing_support::AudioWorld;

namespace {

TEST(AudioTapTest, SubscribersSeeExactlyTheDeviceOutput) {
  AudioWorld w;
  std::vector<float> seenA, seenB;
  int channels = 0;
  const int a = AudioListener::SubscribeOutput([&](std::span<const float> block, int ch) {
    seenA.insert(seenA.end(), block.begin(), block.end());
    channels = ch;
  });
  const int b = AudioListener::SubscribeOutput(
      [&](std::span<const float> block, int) { seenB.insert(seenB.end(), block.begin(), block.end()); });
  // Subscription ids are positive, and the same id is what ends the subscription later.
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  // Two voices, one through a group with an effect and one without, so the tap must see the
  // finished mix rather than a single voice.
  AudioVoice& deck = w.AddVoice();
  deck.SetClip(testing_support::SineClip(440, 1.0));
  deck.SetOutputGroup("Right");
  MixerParams::SetFloat("Right", "Echo", 0.4f);
  AudioVoice& pad = w.AddVoice();
  pad.SetClip(testing_support::SineClip(900, 1.0, 0.3f));
  deck.Play();
  pad.Play();
  const auto out = w.Render(3000);  // not a whole number of blocks
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(seenA, out);
  EXPECT_EQ(seenB, out);

  AudioListener::UnsubscribeOutput(a);
  seenA.clear();
  w.Render(512);
  EXPECT_TRUE(seenA.empty());
  // The remaining tap grows by 512 stereo frames, which is 1024 samples; removing one subscriber
  // leaves the other in place.
  EXPECT_EQ(seenB.size(), out.size() + 1024);
  AudioListener::UnsubscribeOutput(b);
}

TEST(AudioPauseTest, GlobalPauseHoldsEveryVoiceAndSilencesTheOutput) {
  AudioWorld w;
  AudioVoice& deck = w.AddVoice();
  deck.SetClip(testing_support::SineClip(440, 2.0));
  deck.SetOutputGroup("Left");
  // The echo is turned fully up, so an effect tail that went on sounding during the pause would
  // break the silence check.
  MixerParams::SetFloat("Left", "Echo", 1.0f);
  deck.Play();
  w.Render(4410);
  const int64_t at = deck.timeSamples();
  std::vector<float> tapped;
  const int tap = AudioListener::SubscribeOutput(
      [&](std::span<const float> block, int) { tapped.insert(tapped.end(), block.begin(), block.end()); });

  AudioListener::SetPause(true);
  EXPECT_TRUE(AudioListener::pause());
  auto out = w.Render(4410);
  EXPECT_EQ(testing_support::PeakAbs(out), 0.0);
  EXPECT_EQ(testing_support::PeakAbs(tapped), 0.0) << "the tap hears what the device plays";
  EXPECT_EQ(deck.timeSamples(), at);
  // The global pause does not change the voice's own state, so it still reports playing.
  EXPECT_TRUE(deck.isPlaying());
  deck.SetTimeSamples(100);  // commands still apply while paused
  w.Render(256);
  EXPECT_EQ(deck.timeSamples(), 100);

  AudioListener::SetPause(false);
  out = w.Render(4410);
  EXPECT_GT(testing_support::PeakAbs(out), 0.3);
  // Playback resumes from the seek made during the pause, not from the position held before it.
  EXPECT_EQ(deck.timeSamples(), 100 + 4410);
  AudioListener::UnsubscribeOutput(tap);
}

TEST(AudioSpectrumTest, SineAtABinCentrePeaksInThatBin) {
  for (int bin : {5, 20, 64, 100}) {
    SCOPED_TRACE(bin);
    AudioWorld w;
    AudioVoice& voice = w.AddVoice();
    // Bins are 44100 / 256, about 172.27 Hz apart, so bin 20 is about 3445 Hz. A tone on a bin
    // centre gives a clear peak at its own amplitude.
    voice.SetClip(testing_support::SineClip(bin * 44100.0 / 256.0, 1.0, 1.0f));
    voice.SetVolume(0.5f);
    std::array<float, 128> master{}, own{};
    voice.GetSpectrumData(own, 0);  // a voice gathers its spectrum once asked
    voice.Play();
    // Four times the 256 samples that this bin spacing implies, so the spectrum covers steady tone
    // only.
    w.Render(1024);
    AudioListener::GetSpectrumData(master, 0);
    voice.GetSpectrumData(own, 1);
    EXPECT_EQ(std::max_element(master.begin(), master.end()) - master.begin(), bin);
    EXPECT_EQ(std::max_element(own.begin(), own.end()) - own.begin(), bin);
    EXPECT_NEAR(own[bin], 1.0f, 0.01f) << "a voice's spectrum is taken before its volume";
    EXPECT_NEAR(master[bin], 0.5f, 0.01f);
    // The highest tested bin is 100, so bin + 8 stays inside the 128 entries.
    EXPECT_LT(master[bin + 8], 1e-4f) << "the window keeps leakage low";
  }
  AudioWorld w;  // silence reads as zeros, also from a voice that never played
  AudioVoice& idle = w.AddVoice();
  w.Render(512);
  std::array<float, 128> bins{};
  // Prefilled with ones so that a call which left the array untouched would fail.
  bins.fill(1);
  idle.GetSpectrumData(bins, 0);
  EXPECT_EQ(*std::max_element(bins.begin(), bins.end()), 0.0f);
  AudioListener::GetSpectrumData(bins, 1);
  EXPECT_EQ(*std::max_element(bins.begin(), bins.end()), 0.0f);
}

}  // namespace
