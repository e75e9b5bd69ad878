#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/audio/audio_decoder.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/mixer_params.h"
#include "engine/core/node.h"
#include "support/audio_signal.h"
#include "support/world.h"

namespace fs = std::filesystem;
using namespace engine;
using testing_support::World;

namespace {

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(AudioDeviceTest, NullDeviceRendersInStepWithTheFrameClock) {
  World world(World::HeadlessOptions(1.0 / 48.0));  // 918.75 frames a frame
  auto& audio = world.engine().AddSystem(std::make_unique<AudioSystem>());
  ASSERT_EQ(audio.mode(), AudioDeviceMode::Null) << "headless runs use the null device";
  world.Load([] {});
  world.Step(3);
  EXPECT_EQ(audio.graph().renderedFrames(), 2756u);
  world.Step(1);
  EXPECT_EQ(audio.graph().renderedFrames(), 3675u) << "the fractional remainder is carried";
}

TEST(AudioDeviceTest, AudioOutWritesTheMasterOutputAsItPlays) {
  const fs::path path = fs::temp_directory_path() / ("twindeck-audio-out-" + std::to_string(::getpid()) + ".wav");
  std::vector<float> tapped;
  {
    EngineOptions options = World::HeadlessOptions();
    options.audioOutPath = path.string();
    World world(options);
    world.engine().AddSystem(std::make_unique<AudioSystem>());
    world.Load([] {
      auto& voice = Node::Create("RightDisk").AddComponent<AudioVoice>();
      voice.SetClip(testing_support::SineClip(440, 1.0));
      voice.SetOutputGroup("Right");
      voice.Play();
    });
    MixerParams::SetFloat("Right", "Distor", 0.5f);
    const int tap = AudioListener::SubscribeOutput(
        [&](std::span<const float> b, int) { tapped.insert(tapped.end(), b.begin(), b.end()); });
    world.Step(30);
    AudioListener::UnsubscribeOutput(tap);
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  // The float header sox and other readers take without complaint: format 3 in an 18-byte
  // format block, then "fact" with the frame count.
  ASSERT_GT(bytes.size(), 58u);
  auto u32 = [&](size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
  };
  EXPECT_EQ(u32(16), 18u);
  EXPECT_EQ(bytes[20], 3);
  EXPECT_EQ(std::string(bytes.begin() + 38, bytes.begin() + 42), "fact");
  EXPECT_EQ(u32(46), 30u * 735u);
  EXPECT_EQ(u32(54), bytes.size() - 58);
  EXPECT_EQ(u32(4), bytes.size() - 8);
  const DecodedAudio wav = DecodeAudio(bytes, AudioType::Wav, "out");
  ASSERT_TRUE(wav.clip) << wav.error;
  EXPECT_EQ(wav.clip->channels(), 2);
  EXPECT_EQ(wav.clip->frequency(), 44100);
  ASSERT_EQ(wav.clip->samples(), 30u * 735u);
  std::vector<float> written(wav.clip->samples() * 2);
  wav.clip->GetData(written.data(), wav.clip->samples(), 0);
  EXPECT_EQ(written, tapped);
  EXPECT_GT(testing_support::PeakAbs(written), 0.2);
  fs::remove(path);
}

TEST(AudioDeviceTest, ADeviceThatDoesNotOpenFallsBackToTheNullDevice) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  World world;
  AudioSystemOptions options;
  options.mode = AudioDeviceMode::Sdl;
  auto& audio = world.engine().AddSystem(std::make_unique<AudioSystem>(options));
  EXPECT_EQ(audio.mode(), AudioDeviceMode::Null);
  world.Load([] {});
  world.Step(2);
  EXPECT_EQ(audio.graph().renderedFrames(), 2u * 735u) << "the frame clock drives it instead";
}

// The SDL dummy driver runs a real device thread; the main thread drives voices meanwhile.
TEST(AudioDeviceTest, SdlDummyDeviceThreadPlaysWhileTheMainThreadControls) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  World world;
  AudioSystemOptions options;
  options.mode = AudioDeviceMode::Sdl;
  auto& audio = world.engine().AddSystem(std::make_unique<AudioSystem>(options));
  if (audio.mode() != AudioDeviceMode::Sdl) GTEST_SKIP() << "SDL's dummy audio driver is not available";
  EXPECT_EQ(audio.driverName(), "dummy");
  world.Load([] {});
  std::atomic<size_t> frames{0};
  std::atomic<double> peak{0};
  const int tap = AudioListener::SubscribeOutput([&](std::span<const float> b, int ch) {
    frames += b.size() / size_t(ch);
    const double p = testing_support::PeakAbs(b);
    if (p > peak.load()) peak.store(p);
  });
  AudioVoice& voice = Node::Create("Deck").AddComponent<AudioVoice>();
  voice.SetClip(testing_support::SineClip(440, 0.5));
  voice.SetOutputGroup("Left");
  voice.SetLoop(true);
  voice.Play();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int round = 0;
  while (frames.load() < 22050 && std::chrono::steady_clock::now() < deadline) {
    // Everything the console does every frame, while the device thread renders.
    voice.SetVolume(round % 2 ? 0.8f : 1.0f);
    MixerParams::SetFloat("Left", "Flange", float(round % 10) / 10.0f);
    if (round % 7 == 0) voice.SetClip(testing_support::SineClip(550, 0.5)), voice.Play();
    if (round % 5 == 0) voice.PlayOneShot(testing_support::SineClip(880, 0.05), 0.5f);
    (void)voice.time();
    (void)voice.isPlaying();
    std::array<float, 128> bins;
    AudioListener::GetSpectrumData(bins, 0);
    world.Step();
    ++round;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_GE(frames.load(), 22050u) << "the device thread rendered";
  EXPECT_GT(peak.load(), 0.1);
  EXPECT_TRUE(voice.isPlaying());
  AudioListener::UnsubscribeOutput(tap);
  const size_t after = frames.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(frames.load(), after) << "no call after unsubscribing";
  EXPECT_GT(audio.deviceStats().callbacks, 0u);
  EXPECT_FALSE(audio.RenderOffline(nullptr, 0)) << "a running device thread is the only renderer";
}

}  // namespace
