#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/audio_voice.h"
#include "support/audio_signal.h"
#include "support/audio_world.h"

namespace {

using testing_support::Channel;
using testing_support::MaxStep;
using testing_support::ZeroCrossingHz;

constexpr int kRate = 44100;
constexpr double kLeftHz = 440, kRightHz = 660;

double Cents(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }

// The two tones playing at `tempo`, the key lock as given.
class AudioKeyLockTest : public ::testing::Test {
 protected:
  engine::AudioVoice& Start(bool keyLock, float tempo = 1.08f, double seconds = 10) {
    engine::AudioVoice& voice = w->AddVoice();
    voice.SetClip(testing_support::TwoToneClip(kLeftHz, kRightHz, seconds));
    voice.SetTempo(tempo);
    voice.SetKeyLock(keyLock);
    voice.Play();
    return voice;
  }
  std::vector<float> Render(size_t frames) { return w->Render(frames); }
  std::unique_ptr<testing_support::AudioWorld> w = std::make_unique<testing_support::AudioWorld>();
};

// With the key lock the tempo leaves both channels' pitch where it was (within 2 cents); without
// it the pitch rises with the tempo. Either way the track moves 8 % faster.
TEST_F(AudioKeyLockTest, TempoKeepsThePitchOfEachChannel) {
  for (const bool keyLock : {true, false}) {
    SCOPED_TRACE(keyLock ? "key lock" : "no key lock");
    w = std::make_unique<testing_support::AudioWorld>();
    engine::AudioVoice& voice = Start(keyLock);
    Render(kRate);
    const double before = voice.time();
    const auto out = Render(3 * kRate);
    const double expected = keyLock ? 1.0 : 1.08;
    EXPECT_NEAR(Cents(ZeroCrossingHz(Channel(out, 0)), kLeftHz * expected), 0.0, 2.0);
    EXPECT_NEAR(Cents(ZeroCrossingHz(Channel(out, 1)), kRightHz * expected), 0.0, 2.0);
    EXPECT_NEAR(voice.time() - before, 3 * 1.08, 0.002);
  }
}

// Switching the key lock on and off while playing crossfades: no step larger than the tones' own,
// and the position the voice reports keeps moving at the tempo, without a jump either way.
TEST_F(AudioKeyLockTest, TogglingNeitherClicksNorJumps) {
  engine::AudioVoice& voice = Start(false);
  const auto direct = Render(kRate / 2);
  double own[2];
  for (int ch : {0, 1}) own[ch] = MaxStep(Channel(direct, ch));
  std::vector<float> toggled;
  for (const bool on : {true, false, true, false}) {
    const double before = voice.time();
    voice.SetKeyLock(on);
    const auto part = Render(kRate / 4);
    toggled.insert(toggled.end(), part.begin(), part.end());
    EXPECT_NEAR(voice.time() - before, 0.25 * 1.08, 0.002) << (on ? "switched on" : "switched off");
  }
  for (int ch : {0, 1}) {
    EXPECT_GT(own[ch], 0.01);
    EXPECT_LE(MaxStep(Channel(toggled, ch)), own[ch]) << "channel " << ch;
  }
}

// The stretcher keeps up with any tempo the fader can give, changed every few blocks: the output
// never drops out (a frame it could not deliver in time would be silence).
TEST_F(AudioKeyLockTest, TempoChangesNeverStarveTheOutput) {
  engine::AudioVoice& voice = Start(true, 1.0f, 40);
  Render(kRate / 4);
  for (int step = 0; step < 120; ++step) {
    voice.SetTempo(float(0.48 + std::fmod(step * 0.37, 1.08)));
    const auto left = Channel(Render(1024), 0);
    int silent = 0;
    for (const float v : left) {
      silent = v == 0.0f ? silent + 1 : 0;
      ASSERT_LT(silent, 8) << "step " << step;
    }
  }
}

// A jump with key lock on (a beat jump, SYNC's phase move) keeps the key throughout, does not
// click, and the position reads the new place at once and runs on from it.
TEST_F(AudioKeyLockTest, JumpsKeepTheKeyAndTheirPlace) {
  engine::AudioVoice& voice = Start(true);
  const auto before = Render(kRate);
  double own[2];
  for (int ch : {0, 1}) own[ch] = MaxStep(Channel(before, ch));
  voice.SetTime(5.0);
  EXPECT_DOUBLE_EQ(voice.time(), 5.0);
  const auto jumped = Render(kRate / 2);
  EXPECT_NEAR(voice.time(), 5.0 + 0.5 * 1.08, 0.003);
  // Before the jump sounds (a lookahead, about 0.1 s) and after it, apart: the splice's phase step
  // would count as a pitch error in a window across it.
  const std::vector<float> early(jumped.begin(), jumped.begin() + 2 * kRate / 14);
  const std::vector<float> late(jumped.begin() + 2 * kRate / 5, jumped.end());
  for (const auto* part : {&early, &late}) {
    EXPECT_NEAR(Cents(ZeroCrossingHz(Channel(*part, 0)), kLeftHz), 0.0, 2.0);
    EXPECT_NEAR(Cents(ZeroCrossingHz(Channel(*part, 1)), kRightHz), 0.0, 2.0);
  }
  for (int ch : {0, 1}) EXPECT_LE(MaxStep(Channel(jumped, ch)), 1.05 * own[ch]) << "channel " << ch;
}

// Inside a beat loop (half a second, so shorter than the lookahead's reach at its end) key lock
// takes over once its lookahead fits before the loop's end: the loop goes on holding, its seams
// without a click, and the key is held.
TEST_F(AudioKeyLockTest, TakesOverInsideALoopAndTheLoopHolds) {
  engine::AudioVoice& voice = Start(false);
  voice.SetLoopRegion(2.0, 2.5);
  voice.SetTime(2.3);
  const auto direct = Render(kRate / 2);
  double own[2];
  for (int ch : {0, 1}) own[ch] = MaxStep(Channel(direct, ch));
  voice.SetKeyLock(true);
  std::vector<float> out;
  for (int block = 0; block < 40; ++block) {
    const auto part = Render(kRate / 20);
    out.insert(out.end(), part.begin(), part.end());
    ASSERT_GE(voice.time(), 2.0 - 1e-9) << block;
    ASSERT_LT(voice.time(), 2.5) << block;
  }
  for (int ch : {0, 1}) EXPECT_LE(MaxStep(Channel(out, ch)), 1.05 * own[ch]) << "channel " << ch;
  const std::vector<float> late(out.end() - 2 * kRate / 5, out.end());
  // The tones at their own pitch, not 8 % up (the seams move the stretched tone's phase a little,
  // so a zero-crossing count across them reads a few cents off).
  for (int ch : {0, 1}) {
    const double hz = ch == 0 ? kLeftHz : kRightHz;
    const auto heard = Channel(late, ch);
    EXPECT_GT(testing_support::ToneAmplitude(heard, hz), 10 * testing_support::ToneAmplitude(heard, hz * 1.08)) << ch;
  }
}

// Paused with the key lock on, the voice holds what was heard; played again it goes on from there,
// key locked at once.
TEST_F(AudioKeyLockTest, PauseHoldsWhatWasHeard) {
  engine::AudioVoice& voice = Start(true);
  Render(kRate / 2);
  const double heard = voice.time();
  voice.Pause();
  const auto fading = Render(2048);
  EXPECT_NEAR(voice.time(), heard, 0.001);
  EXPECT_LT(testing_support::PeakAbs(Channel(std::vector<float>(fading.begin() + 1024, fading.end()), 0)), 1e-6);
  voice.Play();
  const auto resumed = Render(kRate / 2);
  EXPECT_NEAR(voice.time(), heard + 0.5 * 1.08, 0.003);
  // The key holds from the first moment on.
  const std::vector<float> first(resumed.begin() + 2 * 441, resumed.begin() + 2 * kRate / 10);
  EXPECT_NEAR(Cents(ZeroCrossingHz(Channel(first, 0)), kLeftHz), 0.0, 2.0);
}

// Stopped or given a new clip while paused with key lock, the voice goes where it is sent, silently.
TEST_F(AudioKeyLockTest, StopAndANewClipWhilePausedGoWhereTheySay) {
  engine::AudioVoice& voice = Start(true);
  Render(kRate / 2);
  voice.Pause();
  Render(2048);
  voice.Stop();
  const auto stopped = Render(2048);
  EXPECT_LT(testing_support::PeakAbs(stopped), 1e-6);
  EXPECT_DOUBLE_EQ(voice.time(), 0.0);
  voice.Play();
  Render(kRate / 2);
  voice.Pause();
  Render(2048);
  voice.SetClip(testing_support::TwoToneClip(kLeftHz, kRightHz, 4));
  EXPECT_LT(testing_support::PeakAbs(Render(2048)), 1e-6);
  EXPECT_DOUBLE_EQ(voice.time(), 0.0);
  voice.Play();
  Render(kRate / 4);
  // From the start of the new clip (a start from silence waits for the key lock's lookahead).
  EXPECT_GT(voice.time(), 0.15 * 1.08);
  EXPECT_LE(voice.time(), 0.25 * 1.08);
}

// Started from silence with key lock, the voice waits, silent and in place, until the stretcher
// has read ahead (under a tenth of a second), then sounds in key from its first sound; the end of
// the clip sounds in full before it stops, although the reader got there first.
TEST_F(AudioKeyLockTest, StartsInKeyAndPlaysToTheEnd) {
  engine::AudioVoice& voice = Start(true, 1.08f, 1.0);
  const auto out = Render(kRate + kRate / 5);
  EXPECT_FALSE(voice.isPlaying());
  const auto left = Channel(out, 0);
  size_t start = 0;
  while (start < left.size() && left[start] == 0.0f) ++start;
  EXPECT_LT(start, size_t(kRate / 10));
  const std::vector<float> first(left.begin() + std::ptrdiff_t(start), left.begin() + std::ptrdiff_t(start + 2205));
  EXPECT_GT(testing_support::ToneAmplitude(first, kLeftHz), 10 * testing_support::ToneAmplitude(first, kLeftHz * 1.08));
  const size_t end = start + size_t(kRate / 1.08);
  const std::vector<float> last(left.begin() + std::ptrdiff_t(end - 2205), left.begin() + std::ptrdiff_t(end - 441));
  EXPECT_GT(testing_support::Rms(last), 0.2);
  const std::vector<float> after(left.begin() + std::ptrdiff_t(end + 441), left.end());
  EXPECT_LT(testing_support::PeakAbs(after), 1e-6);
}

}  // namespace
