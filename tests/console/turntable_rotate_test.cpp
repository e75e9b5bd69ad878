/*
 * Drives two console components in a simulated world and checks the node rotations and voice
 * settings they produce. One test moves the clock past a one second mark, and the other builds a
 * small UI tree, then presses, drags and releases on it. Nodes are created inside the Load
 * callback and read through raw pointers afterwards, so the world has to outlive the checks.
 */
#include <gtest/gtest.h>

#include "console/rotate.h"
#include "console/rotation_control.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/ui/circle_collider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_root.h"
#include "support/ui_world.h"

namespace console_tests {
namespace {

TEST(RotationControl, SquaresItsNodeAfterOneSecond) {
  testing_support::World world;
  engine::Node* node = nullptr;
  world.Load([&] {
    node = &engine::Node::Create("Tilted");
    node->localRotation = 30;
    node->AddComponent<console::RotationControl>();
  });
  // The two steps straddle the threshold: at 0.9 s the tilt must be untouched, and at 1.1 s in
  // total it must be gone.
  world.StepSeconds(0.9);
  EXPECT_FLOAT_EQ(node->localRotation, 30);
  world.StepSeconds(0.2);
  EXPECT_FLOAT_EQ(node->localRotation, 0);
}

TEST(Rotate, FirstChildFollowsThePointerAngleWhileVoiceIsSilent) {
  testing_support::UiWorld world;
  engine::AudioSystemOptions audio;
  audio.mode = engine::AudioDeviceMode::Manual;
  world.engine().AddSystem(std::make_unique<engine::AudioSystem>(audio));
  console::Rotate* rotate = nullptr;
  engine::Node* disc = nullptr;
  engine::AudioVoice* voice = nullptr;
  engine::Node* substrateNode = nullptr;
  world.Load([&] {
    engine::Node& root = engine::Node::Create("UI Root");
    root.AddComponent<engine::UiRoot>();
    engine::Node& substrate = engine::Node::Create("Substrate", &root);
    substrate.localPosition = {100, -50};
    substrateNode = &substrate;
    engine::Node& platter = engine::Node::Create("Platter", &root);
    // Width and height differ on purpose for the radius check: 300 / 2 gives 150, while using the
    // width would give 100.
    platter.AddComponent<engine::Sprite>().SetSize(200, 300);
    disc = &engine::Node::Create("Disc", &platter);
    voice = &engine::Node::Create("Deck", &root).AddComponent<engine::AudioVoice>();
    rotate = &platter.AddComponent<console::Rotate>();
    rotate->_audio = &voice->node();
    rotate->SubstrateCenter = rotate->Substrate = &substrate;
  });
  world.Step(3);
  // Placed on the substrate, with a hit circle of half the sprite's height.
  EXPECT_EQ(rotate->node().WorldPosition(), substrateNode->WorldPosition());
  ASSERT_NE(rotate->node().GetComponent<engine::CircleCollider>(), nullptr);
  EXPECT_FLOAT_EQ(rotate->node().GetComponent<engine::CircleCollider>()->radius, 150);

  // Read after stepping, because the component has moved its node onto the substrate by then.
  const engine::Vec2 centre = rotate->node().WorldPosition();
  world.PressAt(centre + engine::Vec2{100, 0});
  EXPECT_TRUE(rotate->ispress);
  EXPECT_FLOAT_EQ(voice->volume(), 0);
  // The pointer goes from offset (100, 0) to (100, 100), so its angle about the centre turns from
  // 0 to 45 degrees.
  engine::Input::InjectPointerMove(centre + engine::Vec2{100, 100});
  world.Step(3);
  EXPECT_NEAR(disc->localRotation, 45, 1e-3);
  EXPECT_FLOAT_EQ(voice->pitch(), 0);

  world.ReleaseAt(centre + engine::Vec2{100, 100});
  EXPECT_FALSE(rotate->ispress);
  EXPECT_FLOAT_EQ(voice->volume(), 1);
  EXPECT_FLOAT_EQ(voice->pitch(), 1);
}

}  // namespace
}  // namespace console_tests
