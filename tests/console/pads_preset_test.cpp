// After a preset change the preset button gives every pad its sample again, in rows too, and a
// looping pad that already holds its sample goes on looping.
#include <gtest/gtest.h>

#include "console/pad.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "support/console_fixture.h"

namespace {

using engine::Node;

TEST(PadPresetTest, PresetChangeReassignsPadSamplesWithoutStoppingALoop) {
  testing_support::ConsoleOptions options;
  options.padSamples = 3;
  testing_support::ConsoleWorld world(options);
  world.Build();
  world.pack->LoadRes2();
  ASSERT_EQ(world.pack->padSounds.size(), 3u);

  Node& row = Node::Create("Pads2", world.pads);
  auto makePad = [&](int padNum) -> engine::AudioVoice& {
    Node& node = Node::Create("Pad(Clone)", &row);
    auto& voice = node.AddComponent<engine::AudioVoice>();
    node.AddComponent<console::Pad>().padNum = padNum;
    return voice;
  };
  engine::AudioVoice& lost = makePad(1);
  engine::AudioVoice& looping = makePad(2);
  looping.SetClip(world.pack->padSounds[2]);
  looping.SetLoop(true);
  looping.Play();

  world.preset->Click();
  ASSERT_TRUE(world.StepUntil([&] { return !world.pack->isChangingPreset() && world.pack->currentPreset() == 2; }));
  EXPECT_EQ(lost.clip(), world.pack->padSounds[1]);
  EXPECT_EQ(looping.clip(), world.pack->padSounds[2]);
  EXPECT_TRUE(looping.isPlaying());
}

}  // namespace
