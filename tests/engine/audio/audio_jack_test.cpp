// The JACK client against a real dummy server of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_voice.h"
#include "engine/audio/jack_output.h"
#include "engine/audio/microphone.h"
#include "engine/core/log.h"
#include "jack_test_server.h"
#include "support/audio_world.h"

using namespace engine;
using testing_support::AudioWorld;
using testing_support::JackProbe;
using testing_support::JackTestServer;

namespace {

const std::vector<std::string> kPorts = {"master_L", "master_R", "cue_L", "cue_R"};

// A constant level per channel: what a port carries reads straight off its last sample.
SoundClipPtr LevelClip(float left, float right) {
  std::vector<float> data(44100 * 2);
  for (size_t i = 0; i < data.size(); i += 2) data[i] = left, data[i + 1] = right;
  return SoundClip::CreateFloat("level", std::move(data), 2, 44100);
}

// The left deck cued with its fader down, the right deck on the master.
void PlayDecks(AudioWorld& w) {
  AudioGraph& graph = w.audio().graph();
  graph.cue().SetCued(graph.FindGroup("Left"), true);
  for (const bool left : {true, false}) {
    AudioVoice& voice = w.AddVoice(left ? "LeftVoice" : "RightVoice");
    voice.SetClip(left ? LevelClip(0.3f, 0.1f) : LevelClip(0.2f, 0.05f));
    voice.SetOutputGroup(left ? "Left" : "Right");
    voice.SetVolume(left ? 0.0f : 1.0f);
    voice.SetLoop(true);
    voice.Play();
  }
}

void ExpectDeckLevels(const JackProbe& probe) {
  EXPECT_NEAR(probe.last(0), 0.2f, 1e-4) << "master_L";
  EXPECT_NEAR(probe.last(1), 0.05f, 1e-4) << "master_R";
  EXPECT_NEAR(probe.last(2), 0.3f, 1e-4) << "cue_L";
  EXPECT_NEAR(probe.last(3), 0.1f, 1e-4) << "cue_R";
}

// Frames of the main loop until `done`, on a wall-clock deadline.
bool StepUntil(AudioWorld& w, double seconds, auto done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    w.world().Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

TEST(AudioJackTest, PlaysMasterAndCueOnTheirPortsAtTheServersRateAndPeriod) {
  JackTestServer server;
  ASSERT_TRUE(server.Start(48000, 64)) << "jackd (from jackd2) must be installed";
  AudioWorld w(AudioDeviceMode::Jack);
  ASSERT_EQ(w.audio().mode(), AudioDeviceMode::Jack);
  ASSERT_NE(w.audio().jack(), nullptr);
  EXPECT_EQ(w.audio().outputSampleRate(), 48000);
  EXPECT_EQ(w.audio().jack()->periodFrames(), 64);
  float dummy[4];
  EXPECT_FALSE(w.audio().RenderOffline(dummy, 2)) << "the JACK thread renders the graph";
  PlayDecks(w);
  JackProbe probe;
  std::string error;
  ASSERT_TRUE(probe.Open("twindeck", kPorts, error)) << error;
  ASSERT_TRUE(probe.WaitForPeriods(50, 10));
  ExpectDeckLevels(probe);
}

TEST(AudioJackTest, SurvivesTheServerStoppingAndRejoinsWhenItReturns) {
  JackTestServer server;
  ASSERT_TRUE(server.Start(44100, 128));
  std::vector<std::string> warnings;
  auto subscription = Log::messageReceived.Subscribe([&](const std::string& text, const std::string&, LogLevel level) {
    if (level == LogLevel::Warning) warnings.push_back(text);
  });
  AudioWorld w(AudioDeviceMode::Jack);
  ASSERT_EQ(w.audio().mode(), AudioDeviceMode::Jack);
  PlayDecks(w);

  server.Stop();
  ASSERT_TRUE(StepUntil(w, 10, [&] { return w.audio().mode() == AudioDeviceMode::Null; }));
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings.back().find("JACK server stopped"), std::string::npos) << warnings.back();
  const uint64_t before = w.audio().graph().renderedFrames();
  ASSERT_TRUE(StepUntil(w, 5, [&] { return w.audio().graph().renderedFrames() > before + 4410; }))
      << "the clock goes on in silence";

  ASSERT_TRUE(server.Start(44100, 128));
  ASSERT_TRUE(StepUntil(w, 10, [&] { return w.audio().mode() == AudioDeviceMode::Jack; }));
  JackProbe probe;
  std::string error;
  ASSERT_TRUE(probe.Open("twindeck", kPorts, error)) << error;
  ASSERT_TRUE(probe.WaitForPeriods(50, 10));
  ExpectDeckLevels(probe);
}

// mic_in is the microphone under JACK: listed first, recorded at the rate asked for, every sample
// the probe played in order (a sine obeys x[n+1] = 2 cos(w) x[n] - x[n-1] exactly, so a sample
// dropped, repeated or misplaced shows). At 48 kHz the capture is resampled to 44.1 kHz.
TEST(AudioJackTest, TheMicrophonePortFeedsTheMicrophoneCapture) {
  for (const int rate : {44100, 48000}) {
    SCOPED_TRACE(rate);
    JackTestServer server;
    ASSERT_TRUE(server.Start(rate, 128));
    AudioWorld w(AudioDeviceMode::Jack);
    ASSERT_EQ(w.audio().mode(), AudioDeviceMode::Jack);
    const std::vector<std::string> devices = Microphone::devices();
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices.front(), Microphone::kJackDevice);

    JackProbe probe;
    std::string error;
    ASSERT_TRUE(probe.Open("twindeck", {"master_L"}, error)) << error;
    ASSERT_TRUE(probe.Feed("twindeck", JackOutput::kMicPortName, 441, 0.5f, error)) << error;
    ASSERT_TRUE(probe.WaitForPeriods(4, 10));
    const uint64_t xrunsBefore = w.audio().jack()->xruns();
    SoundClipPtr clip = Microphone::Start(Microphone::kJackDevice, false, 1, 44100);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->frequency(), 44100);
    ASSERT_TRUE(StepUntil(w, 10, [] { return !Microphone::IsRecording(Microphone::kJackDevice); }))
        << "a one-second capture fills up";
    Microphone::End(Microphone::kJackDevice);
    // In an xrun the server may skip a client's period: samples are lost there, and only there.
    const bool xruns = w.audio().jack()->xruns() != xrunsBefore;
    std::vector<float> x(44100);
    ASSERT_TRUE(clip->GetData(x.data(), x.size(), 0));
    // The capture starts where the feed was already playing: a sine from the first sample on.
    const double w2 = 2 * std::cos(2 * std::numbers::pi * 441 / 44100.0);
    const double tolerance = rate == 44100 ? 1e-5 : 2e-3;
    double peak = 0;
    size_t off = 0;
    for (size_t n = 1; n + 1 < x.size(); ++n) {
      if (std::fabs(double(x[n + 1]) - w2 * x[n] + x[n - 1]) > tolerance) ++off;
      peak = std::max(peak, double(std::fabs(x[n])));
    }
    EXPECT_NEAR(peak, 0.5, rate == 44100 ? 1e-4 : 2e-3);
    EXPECT_LT(off, xruns ? x.size() / 100 : 1) << (xruns ? "with xruns" : "without an xrun");
  }
}
