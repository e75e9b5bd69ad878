/*
 * Drives AudioListenerRecorder through its recording cycle and checks the clip, timer, log lines
 * and stored settings that come out. Most cases build a small scene, call StartRecording, hand
 * sample blocks straight to Capture in place of the audio output, step the world for frame time,
 * and call StopRecording. The stop turns the captured samples into one clip shared by the recorder
 * and the voice on the same node. The last two cases take the samples from a real mix instead, one
 * rendered on request and one rendered by SDL's thread. Settings live in a store outside the
 * scene, so cases that read them set them first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_voice.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/store/settings_store.h"
#include "media/audio_listener_recorder.h"
#include "media/save_wav.h"
#include "media_test_files.h"
#include "support/audio_signal.h"
#include "support/audio_world.h"
#include "support/world.h"

using media::AudioListenerRecorder;

namespace {

// "UI Root" with the voice that receives the recording, and the recorder.
struct RecorderScene {
  // The scene holds the world by value and the other two as plain pointers, set by the callback in
  // the constructor. The scene deletes neither, so they must not be used after the world is gone.
  testing_support::World world;
  engine::AudioVoice* voice = nullptr;
  AudioListenerRecorder* recorder = nullptr;

  RecorderScene() {
    world.Load([this] {
      auto& root = engine::Node::Create("UI Root");
      voice = &root.AddComponent<engine::AudioVoice>();
      recorder = &root.AddComponent<AudioListenerRecorder>();
    });
    // One frame passes before a test touches the components; the timer cases expect "hasRec" to
    // read 0 by then.
    world.Step();
  }
};

// Stereo blocks of 256 frames whose samples count up from `first`.
std::vector<float> Block(float first) {
  // Block(1000) holds 1000 to 1511, so Block(512 * k) carries on exactly where the block before it
  // ended. Float holds whole numbers exactly up to 2^24, which lets the tests compare with ==.
  std::vector<float> b(512);
  for (size_t i = 0; i < b.size(); ++i) b[i] = first + float(i);
  return b;
}

// Runs the timer against both limits. With a maximum of 1 s, 61 frames give about 1.017 s and stop
// the recording, while 59 give about 0.983 s and do not. In the last two rows the duration stops
// the timer at 0 or 0.5 s, so the maximum is not reached and recording goes on through all 200
// frames.
TEST(RecorderTest, TimerAdvancesUpToDurationAndStopsPastMaxRecTime) {
  struct Case {
    const char* name;
    double duration, maxRecTime;
    int frames;
    bool recording;  // still recording after `frames`
    double timer;    // where the timer ends (to within one frame)
  };
  const double frame = 1.0 / 60;
  const std::vector<Case> cases = {
      {"stops once the timer passes the maximum", 2.0, 1.0, 61, false, 61 * frame},
      {"just before it still records", 2.0, 1.0, 59, true, 59 * frame},
      {"a zero duration never advances or stops", 0.0, 1.0, 200, true, 0.0},
      {"the duration holds the timer below the maximum", 0.5, 1.0, 200, true, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 7 marks "rec" as untouched. It must survive while the timer is below the duration and
    // become 0 once the timer gets there, which for a zero duration holds from the start.
    engine::SettingsStore::SetInt("rec", 7);
    RecorderScene s;
    // The fallback of -1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(engine::SettingsStore::GetInt("hasRec", -1), 0);
    s.recorder->duration = c.duration;
    s.recorder->maxRecTime = c.maxRecTime;
    s.recorder->StartRecording();
    s.world.Step(c.frames);
    EXPECT_EQ(s.recorder->recOutput, c.recording);
    // One frame of slack leaves open whether the frame in which recording starts or stops is
    // counted.
    EXPECT_NEAR(s.recorder->timer, c.timer, frame + 1e-9);
    EXPECT_EQ(engine::SettingsStore::GetInt("hasRec"), c.recording ? 0 : 1);
    EXPECT_EQ(engine::SettingsStore::GetInt("rec"), s.recorder->timer >= c.duration ? 0 : 7);
    if (!c.recording) {
      ASSERT_TRUE(s.voice->clip());
      EXPECT_EQ(s.voice->clip()->name(), "recorded");
    }
  }
}

TEST(RecorderTest, PauseHoldsTimerAndCapture) {
  RecorderScene s;
  // A duration of 100 s keeps the timer well clear of its upper limit in the 61 frames stepped
  // here, so only the pause can hold it still.
  s.recorder->duration = 100;
  s.recorder->StartRecording();
  s.recorder->Capture(Block(0), 2);
  s.world.Step(30);
  const double before = s.recorder->timer;
  s.recorder->pause();
  s.recorder->Capture(Block(1000), 2);
  s.world.Step(30);
  // Exact equality is meant: a paused timer has nothing added to it, so not even rounding may
  // change it.
  EXPECT_EQ(s.recorder->timer, before);
  s.recorder->unpause();
  s.recorder->Capture(Block(2000), 2);
  s.world.Step(1);
  EXPECT_GT(s.recorder->timer, before);
  // 1024 is two blocks of 512, the first and the third. The block handed over during the pause is
  // discarded, not kept for later.
  EXPECT_EQ(s.recorder->capturedSamples(), 1024u);
}

TEST(RecorderTest, StopTurnsTheCapturedSamplesIntoTheRecordedClip) {
  RecorderScene s;
  std::vector<std::string> lines;
  auto sub = engine::Log::messageReceived.Subscribe(
      [&](const std::string& text, const std::string&, engine::LogLevel) { lines.push_back(text); });
  s.recorder->StopRecording();  // not recording: nothing
  EXPECT_FALSE(s.voice->clip());

  s.recorder->StartRecording();
  // These samples are negative, unlike all the later ones, so any that outlived the restart would
  // show at the front of the clip.
  s.recorder->Capture(Block(-5000), 2);
  s.recorder->StartRecording();  // starts again: the first block is gone
  // Blocks are taken as interleaved stereo whatever the channel count says.
  const size_t blocks = 67;
  // The 67 blocks form one unbroken count from 0 to 34303, so a lost, repeated or reordered sample
  // breaks data[i] == i. Odd blocks claim one channel and must still be stored unchanged.
  for (size_t k = 0; k < blocks; ++k) s.recorder->Capture(Block(float(k * 512)), k % 2 ? 1 : 2);
  s.recorder->StopRecording();
  // Ends the subscription before the second recording, so the single "stoprec" counted below
  // belongs to the first. It also shows that the stop made while idle logged nothing.
  sub.Reset();

  const auto clip = s.voice->clip();
  ASSERT_TRUE(clip);
  // Compares the clip handles: the voice and the recorder must refer to the same clip, not to two
  // equal ones.
  EXPECT_EQ(clip, s.recorder->recorded());
  EXPECT_EQ(clip->name(), "recorded");
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), s.recorder->outputRate);
  ASSERT_EQ(clip->samples(), blocks * 256);
  std::vector<float> data(blocks * 512);
  clip->GetData(data.data(), clip->samples(), 0);
  for (size_t i = 0; i < data.size(); ++i) ASSERT_EQ(data[i], float(i)) << i;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "stoprec"), 1);
  // After a stop the recorder holds no sample memory of its own.
  EXPECT_EQ(s.recorder->bufferBytes(), 0u);

  // An empty recording still gives a clip, which saves as a bare header.
  s.recorder->StartRecording();
  s.recorder->StopRecording();
  ASSERT_TRUE(s.voice->clip());
  EXPECT_EQ(s.voice->clip()->samples(), 0u);
  media_test::TempDir dir;
  auto& saver = s.voice->node().AddComponent<media::SaveWav>();
  // Gives the newly added writer a frame before it is asked to save.
  s.world.Step();
  saver.Save(s.voice->clip(), dir / "empty.wav");
  s.world.Step(3);
  EXPECT_EQ(media_test::ReadBytes(dir / "empty.wav").size(), 44u);
}

// A minute's float size plus the headroom made resident ahead of the capture.
TEST(RecorderTest, AMinuteTakesItsFloatSizePlusTheHeadroomAndNothingIsDropped) {
  RecorderScene s;
  // The duration lies far beyond the minute captured, so the timer does not reach it.
  s.recorder->duration = 3601;
  s.recorder->StartRecording();
  const std::vector<float> block(512, 0.25f);
  // Whole-number division gives 10335 blocks, just under 60 s, or 21,166,080 bytes of float
  // samples.
  const size_t blocks = 60 * 44100 / 256;
  for (size_t k = 0; k < blocks; ++k) {
    s.recorder->Capture(block, 2);
    if (k % 3 == 2) s.world.Step();  // about 60 frames a second
  }
  EXPECT_EQ(s.recorder->droppedSamples(), 0u);
  EXPECT_EQ(s.recorder->capturedSamples(), blocks * 512);
  // Eight bytes are one stereo frame of two 4-byte floats.
  const double headroom = AudioListenerRecorder::kHeadroomSeconds * 44100 * 8;
  EXPECT_LE(double(s.recorder->bufferBytes()), double(blocks * 512 * 4) + headroom + 4096);
  s.recorder->StopRecording();
  // The clip gets no headroom allowance, so the memory held ahead of the capture has to be given
  // back at the stop.
  EXPECT_LE(double(s.voice->clip()->sampleBytes()), double(blocks * 512 * 4) + 4096) << "trimmed, not copied";
}

// The main thread stalls (no frame) for five seconds of output: nothing is lost. Only samples
// past the recording's reserved room are dropped; they are counted and reported once a frame.
TEST(RecorderTest, AStalledMainThreadLosesNothingAndOnlyTheReservedRoomLimitsTheCapture) {
  RecorderScene s;
  std::vector<std::string> warnings;
  auto sub =
      engine::Log::messageReceived.Subscribe([&](const std::string& text, const std::string&, engine::LogLevel level) {
        if (level == engine::LogLevel::Warning) warnings.push_back(text);
      });
  s.recorder->maxRecTime = 1;
  s.recorder->duration = 2;
  s.recorder->StartRecording();
  const size_t room = s.recorder->capacitySamples();
  // The seconds are turned into whole frames before doubling, so the room is even and cannot end
  // between a left and a right sample.
  EXPECT_EQ(room, size_t((1 + AudioListenerRecorder::kMarginSeconds) * 44100) * 2);
  std::vector<float> block(512);
  size_t k = 0;
  // 861 blocks, 440,832 samples, go in without a single Step. Room for them must therefore not
  // depend on the main thread running.
  for (; k < 5 * 44100 / 256; ++k) {
    for (size_t i = 0; i < block.size(); ++i) block[i] = float(k * 512 + i);
    s.recorder->Capture(block, 2);
  }
  EXPECT_EQ(s.recorder->droppedSamples(), 0u);
  EXPECT_EQ(s.recorder->capturedSamples(), k * 512);
  // Runs on until between 4608 and 5120 samples too many have been offered. The block that crosses
  // the limit is taken in part, which is why the captured count must equal the room exactly.
  for (; (k + 1) * 512 <= room + 10 * 512; ++k) s.recorder->Capture(block, 2);
  EXPECT_EQ(s.recorder->capturedSamples(), room);
  EXPECT_EQ(s.recorder->droppedSamples(), k * 512 - room);
  // All the drops happened before this one frame, so they must come out as one warning carrying
  // their total.
  s.world.Step();
  sub.Reset();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(std::to_string(k * 512 - room)), std::string::npos);
  s.recorder->StopRecording();
  std::vector<float> data(room);
  ASSERT_TRUE(s.voice->clip()->GetData(data.data(), room / 2, 0));
  // Only the first 861 blocks are compared, because the filling loop above repeats the last block
  // and its values no longer count up.
  for (size_t i = 0; i < 5 * 44100 / 256 * 512; ++i) ASSERT_EQ(data[i], float(i)) << i;
}

TEST(RecorderTest, WhatTheOutputPlaysIsWhatTheFileHolds) {
  testing_support::AudioWorld audio;
  auto& root = engine::Node::Create("UI Root");
  auto& rootVoice = root.AddComponent<engine::AudioVoice>();
  auto& recorder = root.AddComponent<AudioListenerRecorder>();
  auto& saver = root.AddComponent<media::SaveWav>();
  engine::AudioVoice& deck = audio.AddVoice("Deck");
  deck.SetClip(testing_support::SineClip(440, 1.0, 0.9f));
  audio.world().Step();
  EXPECT_EQ(recorder.outputRate, 44100);

  recorder.duration = 10;
  recorder.StartRecording();
  deck.Play();
  std::vector<float> heard;
  for (int k = 0; k < 10; ++k) {
    const auto part = audio.Render(4096);
    heard.insert(heard.end(), part.begin(), part.end());
    audio.world().Step();
  }
  recorder.StopRecording();
  audio.Render(1024);  // after the stop nothing more is taken
  ASSERT_TRUE(rootVoice.clip());
  // Equal lengths show that the capture began with the first rendered block and took nothing from
  // the render after the stop.
  ASSERT_EQ(rootVoice.clip()->samples() * 2, heard.size());
  // Keeps the comparison below from passing on two silent signals.
  EXPECT_GT(testing_support::PeakAbs(heard), 0.8);

  media_test::TempDir dir;
  saver.Save(rootVoice.clip(), dir / "mix.wav");
  for (int guard = 0; saver.saving() && guard < 1000; ++guard) audio.world().Step();
  const auto pcm = media_test::Pcm16Samples(media_test::ReadBytes(dir / "mix.wav"));
  ASSERT_EQ(pcm.size(), heard.size());
  // Conversion cuts the fraction off, so a stored sample may lie up to one step from the scaled
  // float.
  for (size_t i = 0; i < heard.size(); ++i) ASSERT_NEAR(double(pcm[i]), heard[i] * 32767.0, 1.0) << i;
}

// SDL's dummy driver renders on its own thread, as a sound card does.
TEST(RecorderTest, RecordsWhileTheDeviceThreadRenders) {
  // The variable is set only while the audio world is built, so later tests do not inherit the
  // dummy driver.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  testing_support::AudioWorld audio(engine::AudioDeviceMode::Sdl);
  unsetenv("SDL_AUDIODRIVER");
  if (audio.audio().mode() != engine::AudioDeviceMode::Sdl) GTEST_SKIP() << "SDL's dummy audio driver is not available";
  auto& root = engine::Node::Create("UI Root");
  auto& rootVoice = root.AddComponent<engine::AudioVoice>();
  auto& recorder = root.AddComponent<AudioListenerRecorder>();
  engine::AudioVoice& deck = audio.AddVoice("Deck");
  deck.SetClip(testing_support::SineClip(440, 0.5, 0.5f));
  // The clip lasts half a second; looping keeps sound coming however long the three rounds take.
  deck.SetLoop(true);
  deck.Play();
  audio.world().Step();
  recorder.duration = 100;

  // One deadline covers all three rounds. If the device delivers nothing, the loops run out and
  // the length check below fails instead of the test hanging.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int round = 0; round < 3; ++round) {
    recorder.StartRecording();  // the second and third start over while the device runs
    // Pauses and resumes at once while the device thread may be delivering samples.
    if (round == 1) recorder.pause(), recorder.unpause();
    while (recorder.capturedSamples() < 2 * 8192 && std::chrono::steady_clock::now() < deadline) {
      audio.world().Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  recorder.StopRecording();
  EXPECT_EQ(recorder.droppedSamples(), 0u);
  ASSERT_TRUE(rootVoice.clip());
  // Each start discards the earlier round, so these frames come from the third round alone: 2 *
  // 8192 samples are 8192 stereo frames.
  EXPECT_GE(rootVoice.clip()->samples(), 8192u);
  std::vector<float> data(rootVoice.clip()->samples() * 2);
  rootVoice.clip()->GetData(data.data(), rootVoice.clip()->samples(), 0);
  EXPECT_GT(testing_support::PeakAbs(data), 0.4);
}

}  // namespace
