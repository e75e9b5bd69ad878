#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "console/deck_sync.h"
#include "console/deck_tempo.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "support/audio_signal.h"
#include "support/audio_world.h"

namespace console_tests {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;

// Music without a sharp edge anywhere, so a jump's step stands out: an 80 Hz kick on every beat
// (3 ms rise, then decay), a 220 Hz tone on the left and 330 Hz on the right.
engine::SoundClipPtr SoftBeats(double bpm, double firstBeat, double seconds) {
  const size_t frames = size_t(seconds * kRate);
  std::vector<float> lr(2 * frames);
  const double beat = 60.0 / bpm;
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / kRate;
    double kick = 0.0;
    if (t >= firstBeat) {
      const double since = std::fmod(t - firstBeat, beat);
      const double rise = since < 0.003 ? 0.5 - 0.5 * std::cos(kPi * since / 0.003) : 1.0;
      kick = 0.6 * rise * std::exp(-20.0 * since) * std::sin(2 * kPi * 80.0 * since);
    }
    lr[2 * i] = float(kick + 0.05 * std::sin(2 * kPi * 220.0 * t));
    lr[2 * i + 1] = float(kick + 0.05 * std::sin(2 * kPi * 330.0 * t));
  }
  return engine::SoundClip::CreateFloat("soft beats", std::move(lr), 2, kRate);
}

// SYNC on a playing deck moves it into phase: the jump is crossfaded (no step above the music's
// own) and lands where the beats coincide.
TEST(TrackAnalysisDeckSyncJumpTest, SyncsPhaseWithoutAClick) {
  testing_support::AudioWorld w;
  engine::AudioVoice& left = w.AddVoice("LeftDisk");
  engine::AudioVoice& right = w.AddVoice("RightDisk");
  auto& leftTempo = left.node().AddComponent<console::DeckTempo>();
  leftTempo.disk = &left.node();
  auto& rightTempo = right.node().AddComponent<console::DeckTempo>();
  rightTempo.disk = &right.node();
  auto& sync = engine::Node::Create("LeftSyncBtn").AddComponent<console::DeckSync>();
  sync.disk = &left.node();
  sync.otherDisk = &right.node();
  sync.tempo = &leftTempo;
  sync.otherTempo = &rightTempo;

  const auto leftClip = SoftBeats(120.0, 0.1, 10.0);
  left.SetClip(leftClip);
  right.SetClip(SoftBeats(120.0, 0.35, 10.0));
  ASSERT_TRUE(w.world().StepUntil([&] { return leftTempo.analysis() && rightTempo.analysis(); }));
  ASSERT_TRUE(leftTempo.analysis()->hasTempo());
  ASSERT_TRUE(rightTempo.analysis()->hasTempo());

  // SYNC comes 10 ms after a kick, on its loud part; the other deck is 0.3 beat on.
  left.SetTime(4.11 - 3000.0 / kRate);
  left.Play();
  right.SetTime(6.0);
  w.Render(1000);
  std::vector<float> out = w.Render(2000);
  ASSERT_TRUE(sync.SyncOnce());
  const double landed = left.time();
  const auto& leftGrid = leftTempo.analysis()->grid;
  const auto& rightGrid = rightTempo.analysis()->grid;
  EXPECT_NEAR(std::remainder(leftGrid.BeatAt(landed) - rightGrid.BeatAt(6.0), 1.0), 0.0, 0.001 / 0.5);
  EXPECT_GT(std::fabs(landed - 4.11), 0.1) << "a jump worth hearing";
  const std::vector<float> after = w.Render(4000);
  out.insert(out.end(), after.begin(), after.end());
  EXPECT_NEAR(left.time(), landed + 4000.0 / kRate, 1e-6);

  std::vector<float> clip(2 * leftClip->samples());
  ASSERT_TRUE(leftClip->GetData(clip.data(), leftClip->samples(), 0));
  for (int channel = 0; channel < 2; ++channel) {
    const double own = testing_support::MaxStep(testing_support::Channel(clip, channel));
    EXPECT_LT(testing_support::MaxStep(testing_support::Channel(out, channel)), 1.5 * own) << channel;
  }
}

}  // namespace
}  // namespace console_tests
