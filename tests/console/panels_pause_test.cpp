// The audio pause: every voice goes silent while the app is in the background (or an advert is
// on screen) and comes back with its own mute flag.
#include <gtest/gtest.h>

#include <memory>

#include "console/audio_pause_manager.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "support/audio_signal.h"
#include "support/world.h"

namespace {

using engine::Node;

class AudioPauseTest : public ::testing::Test {
 protected:
  AudioPauseTest() {
    engine::AudioSystemOptions options;
    options.mode = engine::AudioDeviceMode::Manual;
    audio = &world.engine().AddSystem(std::make_unique<engine::AudioSystem>(options));
    world.Load([this] {
      deckA = &Node::Create("DeckA").AddComponent<engine::AudioVoice>();
      deckB = &Node::Create("DeckB").AddComponent<engine::AudioVoice>();
      deckA->SetClip(testing_support::SineClip(440, 2));
      deckB->SetClip(testing_support::SineClip(1000, 2));
      deckA->SetLoop(true);
      deckB->SetLoop(true);
      deckB->SetMute(true);  // muted by the user
      pause = &Node::Create("AudioPauseManager").AddComponent<console::AudioPauseManager>();
    });
    deckA->Play();
    deckB->Play();
    world.Step();
  }

  // Amplitudes of deck A's and deck B's tones in the next 0.1 s of output.
  std::pair<double, double> Heard() {
    world.Step();
    auto out = std::vector<float>(4410 * 2);
    audio->RenderOffline(out.data(), 4410);
    const auto left = testing_support::Channel(out, 0);
    return {testing_support::ToneAmplitude(left, 440), testing_support::ToneAmplitude(left, 1000)};
  }

  testing_support::World world;
  engine::AudioSystem* audio = nullptr;
  engine::AudioVoice* deckA = nullptr;
  engine::AudioVoice* deckB = nullptr;
  console::AudioPauseManager* pause = nullptr;
};

TEST_F(AudioPauseTest, FocusLossSilencesEveryVoiceAndFocusRestoresEachOwnFlag) {
  Heard();  // past the start of playback
  auto [a, b] = Heard();
  EXPECT_NEAR(a, 0.5, 0.05);
  EXPECT_LT(b, 0.01);

  world.engine().SetApplicationFocus(false);
  world.engine().SetApplicationFocus(false);  // a second pause keeps the first record
  Heard();
  std::tie(a, b) = Heard();
  EXPECT_LT(a, 0.01);
  EXPECT_TRUE(pause->Paused);
  EXPECT_TRUE(deckA->isPlaying()) << "muting leaves playback running";

  world.engine().SetApplicationFocus(true);
  Heard();
  std::tie(a, b) = Heard();
  EXPECT_NEAR(a, 0.5, 0.05);
  EXPECT_LT(b, 0.01);
  EXPECT_FALSE(deckA->mute());
  EXPECT_TRUE(deckB->mute());
  EXPECT_TRUE(pause->sources.empty());
}

// While the mix is recorded, leaving the window silences the device only: the recording (the
// output tap) goes on hearing the decks, and nothing of the voices' own flags changes.
TEST_F(AudioPauseTest, FocusLossDuringARecordingMutesTheDeviceButNotTheRecording) {
  std::vector<float> tapped;
  tapped.reserve(1 << 20);
  const int tap = engine::AudioListener::SubscribeOutput(
      [&](std::span<const float> block, int) { tapped.insert(tapped.end(), block.begin(), block.end()); });
  engine::AudioListener::SetOutputRecorded(true);
  Heard();
  world.engine().SetApplicationFocus(false);
  Heard();
  tapped.clear();
  auto [a, b] = Heard();
  EXPECT_LT(a, 0.01) << "the device is quiet";
  EXPECT_FALSE(deckA->mute());
  EXPECT_NEAR(testing_support::ToneAmplitude(testing_support::Channel(tapped, 0), 440), 0.5, 0.05)
      << "the recording hears deck A";
  EXPECT_LT(testing_support::ToneAmplitude(testing_support::Channel(tapped, 0), 1000), 0.01) << "deck B stays muted";

  world.engine().SetApplicationFocus(true);
  Heard();
  std::tie(a, b) = Heard();
  EXPECT_NEAR(a, 0.5, 0.05);
  engine::AudioListener::SetOutputRecorded(false);
  engine::AudioListener::UnsubscribeOutput(tap);
}

TEST_F(AudioPauseTest, AdvertPauseOutlivesAVoiceDestroyedMeanwhile) {
  pause->Pause();
  EXPECT_TRUE(deckA->mute());
  Node::Destroy(&deckB->node());
  world.Step();
  pause->Unpause();
  EXPECT_FALSE(deckA->mute());
  EXPECT_FALSE(pause->Paused);
  pause->Unpause();  // not paused: nothing happens
  EXPECT_FALSE(deckA->mute());
}

}  // namespace
