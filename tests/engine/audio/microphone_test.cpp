/*
 * Runs the microphone capture against a file instead of a real device. The test writes a tone to
 * disk, points SDL's disk driver at it through environment variables, then makes a one-shot and a
 * looping capture from the first device listed. Capture runs on another thread, so the test polls
 * position and recording state until they reach what it expects or a deadline passes.
 */
#include "engine/audio/microphone.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>
#include <vector>

#include "support/audio_signal.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// SDL's disk driver reads capture data (raw samples in the format asked for) from a file.
class DiskDriver {
 public:
  // SDL reads these variables when it selects the driver and opens devices, so the object must
  // exist before the first Microphone call and outlive the captures.
  explicit DiskDriver(const fs::path& input) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", input.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", (input.string() + ".out").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);  // milliseconds between buffers: faster than real time
  }
  ~DiskDriver() {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILEIN");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
  }
};

template <typename Pred>
bool WaitFor(Pred pred) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The condition is tested before the clock, so one that already holds returns true without
  // sleeping.
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(MicrophoneTest, CapturesKnownAudioIntoAClip) {
  const fs::path input = fs::temp_directory_path() / ("twindeck-mic-" + std::to_string(::getpid()) + ".raw");
  {
    // 0.5 s of a 441 Hz tone as raw 32-bit floats, mono, 44.1 kHz.
    std::vector<float> tone(22050);
    for (size_t i = 0; i < tone.size(); ++i)
      tone[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 441 * double(i) / 44100));
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(tone.data()), std::streamsize(tone.size() * 4));
  }
  DiskDriver driver(input);
  const auto names = Microphone::devices();
  if (names.empty()) GTEST_SKIP() << "SDL's disk driver lists no capture device";
  const std::string& name = names.front();

  EXPECT_FALSE(Microphone::Start(name, false, 0, 44100)) << "a zero-length capture is refused";
  const SoundClipPtr clip = Microphone::Start(name, false, 1, 44100);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), 44100);
  // One second at 44100 Hz. The input file holds only half of that; the 4410 samples read below
  // lie well inside the tone.
  EXPECT_EQ(clip->samples(), 44100u);
  ASSERT_TRUE(WaitFor([&] { return Microphone::GetPosition(name) >= 11025; })) << "the capture advances";
  EXPECT_TRUE(Microphone::IsRecording(name));
  // Read while the capture thread is still writing.
  std::vector<float> head(4410);
  ASSERT_TRUE(clip->GetData(head.data(), head.size(), 0));
  EXPECT_NEAR(testing_support::ZeroCrossingHz(head), 441.0, 2.0);
  EXPECT_NEAR(testing_support::PeakAbs(head), 0.5, 0.01);

  ASSERT_TRUE(WaitFor([&] { return !Microphone::IsRecording(name); })) << "a full non-looping capture stops";
  EXPECT_EQ(Microphone::GetPosition(name), 44100);
  Microphone::End(name);
  EXPECT_EQ(Microphone::GetPosition(name), 0);
  EXPECT_FALSE(Microphone::IsRecording(name));

  const SoundClipPtr looping = Microphone::Start(name, true, 1, 22050);
  ASSERT_TRUE(looping);
  EXPECT_EQ(looping->samples(), 22050u);
  std::int64_t last = 0;
  bool wrapped = false;
  ASSERT_TRUE(WaitFor([&] {
    const auto pos = Microphone::GetPosition(name);
    // A position lower than at the previous poll, say 300 after 21000, means the write position
    // went back to the start; the flag then stays set.
    wrapped = wrapped || pos < last;
    last = pos;
    return wrapped;
  })) << "a looping capture wraps around";
  EXPECT_TRUE(Microphone::IsRecording(name));
  // Unlike the one-shot capture above, this one is still recording after its full length and needs
  // an explicit end.
  Microphone::EndAll();
  EXPECT_FALSE(Microphone::IsRecording(name));
  fs::remove(input);
  fs::remove(input.string() + ".out");
}

}  // namespace
