#include "console/deck_tempo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "console/deck_sync.h"
#include "console/tempo_fader.h"
#include "deck_world.h"
#include "engine/core/node.h"
#include "engine/ui/label.h"
#include "engine/ui/widget.h"
#include "support/audio_signal.h"
#include "support/beat_signal.h"

namespace console_tests {
namespace {

using console::DeckTempo;

// Steps frames until the label shows something other than `from`, for at most a few seconds of
// wall clock (the analysis runs on its own thread).
std::string NextText(DeckWorld& world, const engine::Label& label, const std::string& from) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (label.text == from && std::chrono::steady_clock::now() < deadline) world.Step();
  return label.text;
}

TEST(TrackAnalysisDeckTempoTest, ShowsTheAnalysedTempoOfEachClip) {
  DeckWorld world;
  world.Build();
  engine::Node& node = engine::Node::Create("Tempo");
  auto& tempo = node.AddComponent<DeckTempo>();
  tempo.disk = world.left.disk;
  tempo.bpmText = &engine::Node::Create("LeftBpmText", &node).AddComponent<engine::Label>();
  world.Step(2);
  EXPECT_EQ(tempo.bpmText->text, "");

  world.left.voice->SetClip(testing_support::BeatClip({128.0, 10.0, 0.1, 44100}));
  world.Step();
  EXPECT_EQ(tempo.bpmText->text, DeckTempo::kAnalysing);
  EXPECT_TRUE(tempo.analysing());
  EXPECT_EQ(NextText(world, *tempo.bpmText, DeckTempo::kAnalysing), "128.0 BPM");
  ASSERT_NE(tempo.analysis(), nullptr);
  EXPECT_NEAR(tempo.analysis()->grid.firstBeatSeconds(), 0.1, 0.01);

  world.left.voice->SetClip(testing_support::ConstantClip(0.0f, 44100 * 10));
  world.Step();
  EXPECT_EQ(tempo.bpmText->text, DeckTempo::kAnalysing);
  EXPECT_EQ(tempo.analysis(), nullptr);
  EXPECT_EQ(NextText(world, *tempo.bpmText, DeckTempo::kAnalysing), DeckTempo::kNoTempo);

  world.left.voice->SetClip(nullptr);
  world.Step();
  EXPECT_EQ(tempo.bpmText->text, "");
  EXPECT_EQ(tempo.analysis(), nullptr);
}

// Two tracks of different tempo, analysed for real: SYNC on the left deck gives it the right
// deck's tempo through its fader, and puts its beats on the right deck's.
TEST(TrackAnalysisDeckTempoTest, SyncLocksTwoAnalysedTracks) {
  DeckWorld world;
  world.Build();
  DeckTempo* tempos[2];
  console::TempoFader* faders[2];
  DeckParts* decks[2] = {&world.left, &world.right};
  for (int i = 0; i < 2; ++i) {
    engine::Node& node = engine::Node::Create(i == 0 ? "LeftPanel" : "RightPanel");
    tempos[i] = &node.AddComponent<DeckTempo>();
    tempos[i]->disk = decks[i]->disk;
    tempos[i]->bpmText = &engine::Node::Create("BpmText", &node).AddComponent<engine::Label>();
    engine::Node& faderNode = engine::Node::Create("Tempo", &node);
    faderNode.AddComponent<engine::Widget>().SetSize(100, 20);
    faders[i] = &faderNode.AddComponent<console::TempoFader>();
    faders[i]->disk = decks[i]->disk;
  }
  auto& sync = engine::Node::Create("LeftSyncBtn").AddComponent<console::DeckSync>();
  sync.disk = world.left.disk;
  sync.otherDisk = world.right.disk;
  sync.tempo = tempos[0];
  sync.otherTempo = tempos[1];
  sync.fader = faders[0];
  sync.otherFader = faders[1];
  world.Step(2);

  world.left.voice->SetClip(testing_support::BeatClip({120.0, 10.0, 0.1, 44100}));
  world.right.voice->SetClip(testing_support::BeatClip({126.0, 10.0, 0.3, 44100}));
  world.Step();
  EXPECT_EQ(NextText(world, *tempos[0]->bpmText, DeckTempo::kAnalysing), "120.0 BPM");
  EXPECT_EQ(NextText(world, *tempos[1]->bpmText, DeckTempo::kAnalysing), "126.0 BPM");
  world.left.voice->SetTime(4.0);
  world.right.voice->SetTime(6.0);
  ASSERT_TRUE(sync.SyncOnce());
  world.Step();
  EXPECT_NEAR(world.left.voice->tempo(), 126.0 / 120.0, 2e-4);
  EXPECT_EQ(tempos[0]->bpmText->text, "126.0 BPM");
  const auto& left = tempos[0]->analysis()->grid;
  const auto& right = tempos[1]->analysis()->grid;
  const double phase = std::remainder(left.BeatAt(world.left.voice->time()) - right.BeatAt(6.0), 1.0);
  // Within a millisecond of a beat apart, at 126 BPM.
  EXPECT_NEAR(phase, 0.0, 0.001 / (60.0 / 126.0));
  EXPECT_LT(std::fabs(world.left.voice->time() - 4.0), 0.25);
}

}  // namespace
}  // namespace console_tests
