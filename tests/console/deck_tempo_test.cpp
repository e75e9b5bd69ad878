#include "console/deck_tempo.h"

#include <gtest/gtest.h>

#include <chrono>

#include "deck_world.h"
#include "engine/core/node.h"
#include "engine/ui/label.h"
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

}  // namespace
}  // namespace console_tests
