/*
 * Runs DeckTempo in a scene whose audio renders nothing: a clip set on a deck's voice is picked up
 * on a frame step, analysed on another thread, and comes back as label text plus an analysis
 * object with the beat grid. The tests wait on the label, because it tells when that object is
 * ready. They then check what reads the grid or the loudness: deck sync, beat loops and jumps,
 * automatic gain and beat markers. Voice positions move only when set, so expected times can be
 * worked out exactly from tempo and first beat.
 */
#include "console/deck_tempo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "console/auto_gain.h"
#include "console/beat_looper.h"
#include "console/beat_markers.h"
#include "console/deck_sync.h"
#include "console/tempo_fader.h"
#include "deck_world.h"
#include "engine/audio/clip_stream.h"
#include "engine/core/node.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_widget.h"
#include "engine/ui/widget.h"
#include "support/audio_signal.h"
#include "support/beat_signal.h"
#include "support/encoded_audio.h"
#include "support/temp_folder.h"

namespace console_tests {
namespace {

using console::DeckTempo;

// Steps frames until the label shows something other than `from`, for at most a few seconds of
// wall clock (the analysis runs on its own thread).
std::string NextText(DeckWorld& world, const engine::Label& label, const std::string& from) {
  // On a timeout the text still equals `from`, so the caller's comparison fails instead of the
  // test hanging. A steady clock keeps changes of the system time from moving the deadline.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (label.text == from && std::chrono::steady_clock::now() < deadline) world.Step();
  return label.text;
}

// The left deck's tempo with its label, on `node`.
DeckTempo& LeftDeckTempo(DeckWorld& world, engine::Node& node) {
  // `disk` and `bpmText` are set before the caller steps the world, so the first frame already
  // sees a complete component.
  auto& tempo = node.AddComponent<DeckTempo>();
  tempo.disk = world.left.disk;
  tempo.bpmText = &engine::Node::Create("LeftBpmText", &node).AddComponent<engine::Label>();
  return tempo;
}

TEST(TrackAnalysisDeckTempoTest, ShowsTheAnalysedTempoOfEachClip) {
  DeckWorld world;
  world.Build();
  engine::Node& node = engine::Node::Create("Tempo");
  auto& tempo = node.AddComponent<DeckTempo>();
  tempo.disk = world.left.disk;
  tempo.bpmText = &engine::Node::Create("LeftBpmText", &node).AddComponent<engine::Label>();
  // With no clip on the deck the label stays empty; it does not show the no-tempo text.
  world.Step(2);
  EXPECT_EQ(tempo.bpmText->text, "");

  // The clip's values are tempo, length in seconds, time of the first beat and sample rate.
  world.left.voice->SetClip(testing_support::BeatClip({128.0, 10.0, 0.1, 44100}));
  // This step must come before NextText. While the label is still empty it already differs from
  // kAnalysing, so NextText would return "" at once without waiting for the result.
  world.Step();
  EXPECT_EQ(tempo.bpmText->text, DeckTempo::kAnalysing);
  EXPECT_TRUE(tempo.analysing());
  EXPECT_EQ(NextText(world, *tempo.bpmText, DeckTempo::kAnalysing), "128.0 BPM");
  ASSERT_NE(tempo.analysis(), nullptr);
  EXPECT_NEAR(tempo.analysis()->grid.firstBeatSeconds(), 0.1, 0.01);

  // Ten seconds of silence: the analysis runs to its end but finds no tempo, which has its own
  // text, distinct from the empty label of a deck without a clip.
  world.left.voice->SetClip(testing_support::ConstantClip(0.0f, 44100 * 10));
  world.Step();
  EXPECT_EQ(tempo.bpmText->text, DeckTempo::kAnalysing);
  // The old result is dropped as soon as the clip changes, not when the new one arrives, so nobody
  // can apply the 128 BPM grid to the new clip.
  EXPECT_EQ(tempo.analysis(), nullptr);
  EXPECT_EQ(NextText(world, *tempo.bpmText, DeckTempo::kAnalysing), DeckTempo::kNoTempo);

  world.left.voice->SetClip(nullptr);
  world.Step();
  EXPECT_EQ(tempo.bpmText->text, "");
  EXPECT_EQ(tempo.analysis(), nullptr);
}

// A track streamed from disk is analysed from the file, as one held in memory is.
TEST(TrackAnalysisDeckTempoTest, AStreamedTrackIsAnalysedFromItsFile) {
  const engine::SoundClipPtr beat = testing_support::BeatClip({126.0, 10.0, 0.1, 44100});
  // samples() counts frames per channel, so the interleaved stereo buffer needs twice as many
  // floats.
  std::vector<float> samples(beat->samples() * 2);
  beat->GetData(samples.data(), beat->samples(), 0);
  // Locals are destroyed in reverse order: declared before the world, the folder outlives it and
  // with it the deck that streams from the file.
  testing_support::TempFolder folder;
  const std::string path = folder / "set.wav";
  ASSERT_TRUE(testing_support::WriteEncodedAudio(path, engine::AudioType::Wav, samples, 44100));
  std::string error;
  auto stream = engine::ClipStream::Open(path, engine::AudioType::Wav, error);
  ASSERT_TRUE(stream) << error;

  DeckWorld world;
  world.Build();
  engine::Node& node = engine::Node::Create("Tempo");
  DeckTempo& tempo = LeftDeckTempo(world, node);
  // The clip takes over the stream, so `stream` must not be used after this line.
  world.left.voice->SetClip(engine::SoundClip::CreateStreamed("set", std::move(stream)));
  world.Step();
  EXPECT_EQ(tempo.bpmText->text, DeckTempo::kAnalysing);
  EXPECT_EQ(NextText(world, *tempo.bpmText, DeckTempo::kAnalysing), "126.0 BPM");
}

// Two tracks of different tempo, analysed for real: SYNC on the left deck gives it the right
// deck's tempo through its fader, and puts its beats on the right deck's.
TEST(TrackAnalysisDeckTempoTest, SyncLocksTwoAnalysedTracks) {
  DeckWorld world;
  world.Build();
  // Index 0 is the left deck and index 1 the right one in the three arrays.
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
  // Left is at beat (4.0 - 0.1) / 0.5 = 7.8, right at (6.0 - 0.3) / 0.476 = 11.97. Left lags by
  // about 0.17 beat, so SYNC should move it forward by some 0.085 s.
  world.left.voice->SetTime(4.0);
  world.right.voice->SetTime(6.0);
  ASSERT_TRUE(sync.SyncOnce());
  // The label follows the changed tempo on the next frame: it shows the clip's tempo times the
  // voice's, 120 x 1.05 = 126.
  world.Step();
  EXPECT_NEAR(world.left.voice->tempo(), 126.0 / 120.0, 2e-4);
  EXPECT_EQ(tempos[0]->bpmText->text, "126.0 BPM");
  const auto& left = tempos[0]->analysis()->grid;
  const auto& right = tempos[1]->analysis()->grid;
  // The remainder is the signed distance to the nearest whole beat, from -0.5 to 0.5, so a phase
  // of 0.999 counts as -0.001 and not as almost a beat off. The right voice is still at 6.0, as
  // nothing is rendered.
  const double phase = std::remainder(left.BeatAt(world.left.voice->time()) - right.BeatAt(6.0), 1.0);
  // Within a millisecond of a beat apart, at 126 BPM.
  EXPECT_NEAR(phase, 0.0, 0.001 / (60.0 / 126.0));
  // Half a beat at 120 BPM is 0.25 s; staying below it shows that SYNC took the nearest matching
  // place, not one a beat further.
  EXPECT_LT(std::fabs(world.left.voice->time() - 4.0), 0.25);
}

TEST(TrackAnalysisDeckTempoTest, BeatLoopsAndJumpsFollowTheGrid) {
  DeckWorld world;
  world.Build();
  engine::Node& node = engine::Node::Create("LeftDeck");
  DeckTempo& tempo = LeftDeckTempo(world, node);
  auto& looper = node.AddComponent<console::BeatLooper>();
  looper.disk = world.left.disk;
  looper.tempo = &tempo;
  std::vector<std::string> messages;
  auto subscription = looper.message.Subscribe([&](const std::string& m) { messages.push_back(m); });
  world.Step(2);
  // Without a clip there is no grid to loop on: the call returns false and tells the user through
  // one message.
  EXPECT_FALSE(looper.ToggleLoop(4));  // nothing on the deck
  ASSERT_EQ(messages.size(), 1u);

  // 120 BPM, first beat at 0.1 s: beats every 0.5 s.
  world.left.voice->SetClip(testing_support::BeatClip({120.0, 12.0, 0.1, 44100}));
  world.Step();
  ASSERT_EQ(NextText(world, *tempo.bpmText, DeckTempo::kAnalysing), "120.0 BPM");
  world.left.voice->SetTime(3.3);  // nearest beat 3.1
  ASSERT_TRUE(looper.ToggleLoop(4));
  EXPECT_EQ(looper.loopBeats(), 4);
  EXPECT_NEAR(looper.loopStartSeconds(), 3.1, 0.005);
  looper.Halve();
  EXPECT_EQ(looper.loopBeats(), 2);
  // From 2 beats the doublings give 4, 8 and 16; the fourth changes nothing, as 16 is the longest
  // loop Double reaches.
  looper.Double(), looper.Double(), looper.Double(), looper.Double();
  EXPECT_EQ(looper.loopBeats(), 16);
  EXPECT_TRUE(looper.ToggleLoop(8));  // another length: the same start
  EXPECT_NEAR(looper.loopStartSeconds(), 3.1, 0.005);
  // The return value is true here as well, so it says that the request was carried out, not that a
  // loop is running; loopBeats() of 0 tells that.
  EXPECT_TRUE(looper.ToggleLoop(8));  // the same length again ends it
  EXPECT_EQ(looper.loopBeats(), 0);

  // Jumps keep the place within the beat; a loop jumps with the deck.
  world.left.voice->SetTime(5.3);
  ASSERT_TRUE(looper.ToggleLoop(1));
  // Four beats back are 2 s: the deck goes from 5.3 to 3.3 and the loop start from 5.1 to 3.1.
  ASSERT_TRUE(looper.Jump(-4));
  EXPECT_NEAR(world.left.voice->time(), 3.3, 0.005);
  EXPECT_NEAR(looper.loopStartSeconds(), 3.1, 0.005);
  ASSERT_TRUE(looper.Jump(16));
  EXPECT_NEAR(world.left.voice->time(), 11.3, 0.005);
  // 32 beats are 16 s, which would lead from 11.3 to -4.7. The place within the beat is 0.2 s
  // after it, and the first such time not below zero is 0.1 + 0.2 = 0.3.
  ASSERT_TRUE(looper.Jump(-32));  // not before the start: the earliest time at the same place
  EXPECT_NEAR(world.left.voice->time(), 0.3, 0.005);

  // A new track ends the loop.
  world.left.voice->SetClip(testing_support::BeatClip({100.0, 8.0, 0.0, 44100}));
  world.Step();
  EXPECT_EQ(looper.loopBeats(), 0);
}

TEST(TrackAnalysisDeckTempoTest, AutoGainBringsTheTrackToTheTargetOnlyWhenOn) {
  // The gain is the distance to the target in decibels turned into a factor: 6 dB up is about 2.0,
  // 6 dB down about 0.5. A track at -50 would need 36 dB but gets 12, a factor of about 3.98. A
  // loudness that is not a number leaves the level alone.
  EXPECT_NEAR(console::AutoGain::GainFor(-20.0, -14.0), std::pow(10.0, 6.0 / 20), 1e-9);
  EXPECT_NEAR(console::AutoGain::GainFor(-8.0, -14.0), std::pow(10.0, -6.0 / 20), 1e-9);
  EXPECT_NEAR(console::AutoGain::GainFor(-50.0, -14.0), std::pow(10.0, 12.0 / 20), 1e-9);  // boost capped
  EXPECT_EQ(console::AutoGain::GainFor(NAN, -14.0), 1.0);

  DeckWorld world;
  world.Build();
  engine::Node& node = engine::Node::Create("LeftDeck");
  DeckTempo& tempo = LeftDeckTempo(world, node);
  auto& gain = node.AddComponent<console::AutoGain>();
  gain.disk = world.left.disk;
  gain.tempo = &tempo;
  world.Step(2);
  world.left.voice->SetClip(testing_support::BeatClip({120.0, 8.0, 0.1, 44100}));
  world.Step();
  ASSERT_EQ(NextText(world, *tempo.bpmText, DeckTempo::kAnalysing), "120.0 BPM");
  // One more frame with the analysis ready, so that a gain of 1 comes from the switch being off
  // and not from a missing result.
  world.Step();
  EXPECT_EQ(world.left.voice->gain(), 1.0f);  // off by default
  const float volume = world.left.voice->volume();
  console::AutoGain::SetOn(true);
  world.Step();
  const double expected = console::AutoGain::GainFor(tempo.analysis()->lufs, console::AutoGain::kDefaultTarget);
  // Without this the next check could pass on a track that needs no gain, even if nothing had been
  // applied.
  EXPECT_NE(expected, 1.0);
  EXPECT_FLOAT_EQ(world.left.voice->gain(), float(expected));
  EXPECT_FLOAT_EQ(world.left.voice->volume(), volume);  // the mixer's volume is its own
  // The switch is static and outlives this world, so it has to be off again before another test
  // runs.
  console::AutoGain::SetOn(false);
  world.Step();
  EXPECT_EQ(world.left.voice->gain(), 1.0f);
}

TEST(TrackAnalysisDeckTempoTest, BeatMarkersOverTheWaveform) {
  DeckWorld world;
  world.Build();
  engine::Node& node = engine::Node::Create("LeftDeck");
  DeckTempo& tempo = LeftDeckTempo(world, node);
  auto& picture = engine::Node::Create("LeftBeatMarkers", &node).AddComponent<engine::TextureWidget>();
  picture.Resize(300, 8);
  auto& markers = picture.node().AddComponent<console::BeatMarkers>();
  markers.disk = world.left.disk;
  markers.tempo = &tempo;
  markers.picture = &picture;
  // 12 s at 120 BPM from 0.1 s: 24 beats, 12.5 pixels apart, six of them bars.
  world.left.voice->SetClip(testing_support::BeatClip({120.0, 12.0, 0.1, 44100}));
  world.Step();
  ASSERT_EQ(NextText(world, *tempo.bpmText, DeckTempo::kAnalysing), "120.0 BPM");
  world.Step();
  EXPECT_EQ(markers.beatLines(), 24);
  EXPECT_EQ(markers.barLines(), 6);
  // Same mapping as the picture: 300 pixels for 12 s. Beat 0 at 0.1 s falls in column 2, beat 1 at
  // 0.6 s in column 15, and the gap is probed at column 9.
  auto column = [&](double seconds) { return int(seconds / 12.0 * 300); };
  EXPECT_EQ(picture.GetPixel(column(tempo.analysis()->grid.TimeOfBeat(0)), 4).a, 150);  // a bar
  EXPECT_EQ(picture.GetPixel(column(tempo.analysis()->grid.TimeOfBeat(1)), 4).a, 55);   // a beat
  EXPECT_EQ(picture.GetPixel(column(0.35) + 1, 4).a, 0);                                // between

  world.left.voice->SetClip(testing_support::ConstantClip(0.0f, 44100 * 8));
  // One step is enough, with the new analysis still to come: the markers go as soon as the old
  // grid does.
  world.Step();
  EXPECT_EQ(markers.beatLines(), 0);
}

}  // namespace
}  // namespace console_tests
