/*
 * Runs an AudioSystem inside a test World and checks what it renders, who drives it and what it
 * writes to file. With the null device World::Step does the rendering, so frame counts and file
 * contents can be checked exactly. With SDL's dummy driver a device thread renders by itself, so
 * those tests wait up to a deadline and check lower bounds. A tap on AudioListener's output
 * supplies the mixed samples to compare with. The driver is chosen through the environment, so
 * ScopedEnv has to come before the AudioSystem is made.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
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
    // The old value is copied before setenv runs, because the pointer from getenv need not survive
    // the change.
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
  // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
  const char* name_;
  std::string old_;
  // Tells a variable that was set to an empty value from one that was not set, which must be unset
  // again.
  bool had_ = false;
};

TEST(AudioDeviceTest, NullDeviceRendersInStepWithTheFrameClock) {
  World world(World::HeadlessOptions(1.0 / 48.0));  // 918.75 frames a frame
  auto& audio = world.engine().AddSystem(std::make_unique<AudioSystem>());
  ASSERT_EQ(audio.mode(), AudioDeviceMode::Null) << "headless runs use the null device";
  world.Load([] {});
  world.Step(3);
  // Three steps are 3 * 918.75 = 2756.25 frames, of which 2756 are whole.
  EXPECT_EQ(audio.graph().renderedFrames(), 2756u);
  world.Step(1);
  // Four steps make exactly 3675. Dropping the fraction at every step would give 4 * 918 = 3672.
  EXPECT_EQ(audio.graph().renderedFrames(), 3675u) << "the fractional remainder is carried";
}

// Both layouts of the --audio-out file: 32-bit integer PCM in the classic 44-byte header (the
// default, which every reader takes), and the render's floats with format 3, an 18-byte format
// block and "fact" (the layout sox writes). Each holds exactly what the output tap saw.
TEST(AudioDeviceTest, AudioOutWritesTheMasterOutputAsItPlays) {
  struct Case {
    AudioFileFormat format;
    // The header sizes add up as 12 for RIFF and WAVE, 8 + 16 for the format block and 8 for the
    // data header, 44 in all; or 12, 8 + 18, 12 for "fact" and 8, which is 58.
    size_t header, formatBlock;
    int formatCode;
  };
  for (const Case c : {Case{AudioFileFormat::Int32, 44, 16, 1}, Case{AudioFileFormat::Float32, 58, 18, 3}}) {
    SCOPED_TRACE(c.formatCode);
    const fs::path path = fs::temp_directory_path() / ("twindeck-audio-out-" + std::to_string(::getpid()) + ".wav");
    std::vector<float> tapped;
    {
      // The World lives only inside this block, so it is gone, and the file finished, before the
      // file is read back.
      EngineOptions options = World::HeadlessOptions();
      options.audioOutPath = path.string();
      options.audioOutFloat = c.format == AudioFileFormat::Float32;
      World world(options);
      world.engine().AddSystem(std::make_unique<AudioSystem>());
      world.Load([] {
        auto& voice = Node::Create("RightDisk").AddComponent<AudioVoice>();
        voice.SetClip(testing_support::SineClip(440, 1.0));
        voice.SetOutputGroup("Right");
        voice.Play();
      });
      MixerParams::SetFloat("Right", "Distor", 0.5f);
      // Subscribed before the first step, so the tap sees the output from the first frame, as the
      // file does.
      const int tap = AudioListener::SubscribeOutput(
          [&](std::span<const float> b, int) { tapped.insert(tapped.end(), b.begin(), b.end()); });
      // 30 steps of 44100 / 60 = 735 frames make 22050 frames, half a second.
      world.Step(30);
      AudioListener::UnsubscribeOutput(tap);
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    fs::remove(path);
    // Both formats take four bytes a sample, so 44100 tapped samples make 176400 bytes after the
    // header.
    ASSERT_EQ(bytes.size(), c.header + tapped.size() * 4);
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    auto u32 = [&](size_t at) {
      return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
             uint32_t(bytes[at + 3]) << 24;
    };
    auto u16 = [&](size_t at) { return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8; };
    // The RIFF size does not count the 8 bytes of its own tag and size.
    EXPECT_EQ(u32(4), bytes.size() - 8);
    EXPECT_EQ(u32(16), c.formatBlock);
    EXPECT_EQ(u16(20), uint32_t(c.formatCode));
    EXPECT_EQ(u16(22), 2u);
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(28), 44100u * 8);
    EXPECT_EQ(u16(32), 8u);
    EXPECT_EQ(u16(34), 32u);
    if (c.format == AudioFileFormat::Float32) {
      // The format block ends at 12 + 8 + 18 = 38. The "fact" tag stands there, its size at 42 and
      // its value at 46: the number of frames, not of samples.
      EXPECT_EQ(std::string(bytes.begin() + 38, bytes.begin() + 42), "fact");
      EXPECT_EQ(u32(46), 30u * 735u);
    }
    // The data tag and its size are the last 8 bytes of either header: at 36 and 40, or at 50 and
    // 54.
    EXPECT_EQ(std::string(bytes.begin() + long(c.header) - 8, bytes.begin() + long(c.header) - 4), "data");
    EXPECT_EQ(u32(c.header - 4), bytes.size() - c.header);
    ASSERT_EQ(tapped.size(), 30u * 735u * 2);
    // Without a signal, the comparisons below would also pass on a silent file.
    EXPECT_GT(testing_support::PeakAbs(tapped), 0.2);
    for (size_t i = 0; i < tapped.size(); ++i) {
      // Floats must match exactly. Integers are compared in double, which holds every 32-bit
      // value, and half a step of tolerance means rounding to the nearest one.
      const uint32_t word = u32(c.header + 4 * i);
      if (c.format == AudioFileFormat::Float32)
        ASSERT_EQ(std::bit_cast<float>(word), tapped[i]) << "sample " << i;
      else
        ASSERT_NEAR(double(int32_t(word)), double(tapped[i]) * 2147483648.0, 0.5) << "sample " << i;
    }
    // And a WAV reader (libsndfile) takes it as the same signal.
    const DecodedAudio wav = DecodeAudio(bytes, AudioType::Wav, "out");
    ASSERT_TRUE(wav.clip) << wav.error;
    EXPECT_EQ(wav.clip->channels(), 2);
    ASSERT_EQ(wav.clip->samples(), 30u * 735u);
    std::vector<float> read(tapped.size());
    wav.clip->GetData(read.data(), wav.clip->samples(), 0);
    // An integer step is 2^-31, about 4.7e-10, so 1e-7 leaves room for the rounding of the
    // conversion back to float.
    for (size_t i = 0; i < tapped.size(); ++i) ASSERT_NEAR(read[i], tapped[i], 1e-7) << "sample " << i;
  }
}

// Full scale and beyond, in the integer file: 1.0 is the largest value (2^31 does not fit),
// nothing wraps around, and what is not a number is silence.
TEST(AudioDeviceTest, AudioOutIntegerSamplesClampAtFullScale) {
  struct Case {
    float in;
    int32_t out;
  };
  // 0x1p-31f is one integer step and gives 1, while 0x1p-33f is a quarter of a step and gives 0.
  // Minus full scale fits exactly, plus full scale is one too large.
  for (const Case c :
       {Case{0.5f, 1 << 30}, Case{-0.5f, -(1 << 30)}, Case{1.0f, INT32_MAX}, Case{-1.0f, INT32_MIN},
        Case{1.7f, INT32_MAX}, Case{-3.0f, INT32_MIN}, Case{0x1p-31f, 1}, Case{0x1p-33f, 0}, Case{std::nanf(""), 0}})
    EXPECT_EQ(AudioFileWriter::ToInt32(c.in), c.out) << c.in;

  // The block conversion rounds as llround does, halves away from zero included, for floats of
  // every magnitude.
  std::vector<float> in;
  // From far below half a step up to nearly 4.0, well past full scale, with 512 values in each
  // power of two and both signs.
  for (int e = -40; e <= 1; ++e)
    for (int m = 0; m < 512; ++m)
      for (const float sign : {1.0f, -1.0f}) in.push_back(sign * std::ldexp(1.0f + float(m) / 512.0f, e));
  // Around the rounding point: 0x1p-32f is exactly half a step and goes to 1, its negative to -1,
  // 0x3p-33f is 0.75 and 0x5p-33f is 1.25, both of which go to 1.
  in.insert(in.end(), {0x1p-32f, -0x1p-32f, 0x3p-33f, -0x3p-33f, 0x5p-33f, 0.0f, -0.0f, std::nanf("")});
  std::vector<uint32_t> out(in.size());
  AudioFileWriter::ToInt32(in, out.data());
  for (size_t i = 0; i < in.size(); ++i) {
    const float x = in[i];
    // Only a NaN differs from itself. The clamp comes before the rounding and in double, since
    // 2147483647 has no exact float.
    const int32_t expected =
        x == x ? int32_t(std::llround(std::clamp(double(x) * 2147483648.0, -2147483648.0, 2147483647.0))) : 0;
    ASSERT_EQ(int32_t(out[i]), expected) << std::hexfloat << x;
  }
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
  // Exactly 1470 frames: nothing but the two steps has rendered.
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
  // The tap runs on the device thread while this thread reads the values, hence the atomics.
  std::atomic<size_t> frames{0};
  std::atomic<double> peak{0};
  const int tap = AudioListener::SubscribeOutput([&](std::span<const float> b, int ch) {
    frames += b.size() / size_t(ch);
    const double p = testing_support::PeakAbs(b);
    // A load followed by a store is enough here because the device thread is the only writer.
    if (p > peak.load()) peak.store(p);
  });
  AudioVoice& voice = Node::Create("Deck").AddComponent<AudioVoice>();
  voice.SetClip(testing_support::SineClip(440, 0.5));
  voice.SetOutputGroup("Left");
  // The clip lasts 0.5 s, as long as the test waits for, so without the loop it could end before
  // isPlaying is checked.
  voice.SetLoop(true);
  voice.Play();
  // Bounds the wait: a device that stops calling fails the check after the loop instead of hanging
  // the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int round = 0;
  while (frames.load() < 22050 && std::chrono::steady_clock::now() < deadline) {
    // Everything the console does every frame, while the device thread renders.
    voice.SetVolume(round % 2 ? 0.8f : 1.0f);
    MixerParams::SetFloat("Left", "Flange", float(round % 10) / 10.0f);
    // True in the first round too. The clip is replaced while the device thread may be rendering
    // the old one, which is the case this test is after.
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
  // The tap refers to variables of this test, so a call after UnsubscribeOutput has returned would
  // be a call into a dead frame once the test ends. The pause gives a late one time to show in the
  // count.
  const size_t after = frames.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(frames.load(), after) << "no call after unsubscribing";
  EXPECT_GT(audio.deviceStats().callbacks, 0u);
  EXPECT_FALSE(audio.RenderOffline(nullptr, 0)) << "a running device thread is the only renderer";
}

// Two devices where the headphones' device does not open (a card that is gone; SDL's dummy
// driver has one device only): the master plays on its own and nothing waits for the headphones.
TEST(AudioDeviceTest, TwoDevicesWithoutTheHeadphonesDeviceKeepTheMasterPlaying) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  for (const char* phones : {"no such card", ""}) {
    SCOPED_TRACE(phones);
    World world;
    AudioSystemOptions options;
    options.mode = AudioDeviceMode::TwoDevices;
    options.phonesDevice = phones;
    auto& audio = world.engine().AddSystem(std::make_unique<AudioSystem>(options));
    // Null means that even the master device did not open, so there is nothing to test.
    if (audio.mode() == AudioDeviceMode::Null) GTEST_SKIP() << "SDL's dummy audio driver is not available";
    // With the headphones missing the mode falls back to a single device, and phones() is null, so
    // callers must check it.
    EXPECT_EQ(audio.mode(), AudioDeviceMode::Sdl);
    EXPECT_EQ(audio.phones(), nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Repeated callbacks, not just a first one, show that the master is not held up waiting for
    // the headphones.
    while (audio.deviceStats().callbacks < 10 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(audio.deviceStats().callbacks, 10u) << "the master device renders";
  }
}

}  // namespace
