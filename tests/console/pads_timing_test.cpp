// A pad's press, hold-to-loop and tap-to-stop behaviour over time, heard at the master output.
// The pad's sample is a ramp (frame i holds i / length), so the output level names the position
// the sample is at: a restart, a loop and an overlap of the one-shot with the loop all show.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "console/pad.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "engine/ui/sprite.h"
#include "support/audio_signal.h"
#include "support/world.h"

namespace {

constexpr int kRate = 44100;
constexpr double kFrame = 1.0 / 60;

struct Touch {
  double at;
  bool down;
};

struct Check {
  double at;
  const char* sprite;
  float minLevel;  // mean output level over the frame: the ramp's position, 0 when silent
  float maxLevel;
};

struct PadCase {
  const char* name;
  double sampleSeconds;
  std::vector<Touch> touches;
  std::vector<Check> checks;
};

void PrintTo(const PadCase& c, std::ostream* os) { *os << c.name; }

constexpr float kSilent = 0.001f;

class PadTimingTest : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadTimingTest, SpriteAndSoundFollowTheTouches) {
  const PadCase& c = GetParam();
  testing_support::World world(testing_support::World::HeadlessOptions(kFrame));
  engine::AudioSystemOptions options;
  options.mode = engine::AudioDeviceMode::Manual;
  options.sampleRate = kRate;
  auto& audio = world.engine().AddSystem(std::make_unique<engine::AudioSystem>(options));
  console::Pad* pad = nullptr;
  engine::AudioVoice* voice = nullptr;
  engine::Sprite* sprite = nullptr;
  world.Load([&] {
    engine::Node& node = engine::Node::Create("Pad(Clone)");
    sprite = &node.AddComponent<engine::Sprite>();
    sprite->spriteName = "Pad";
    voice = &node.AddComponent<engine::AudioVoice>();
    voice->SetClip(testing_support::RampClip(static_cast<size_t>(c.sampleSeconds * kRate), 2, kRate));
    pad = &node.AddComponent<console::Pad>();
  });

  const size_t framesPerStep = static_cast<size_t>(std::lround(kRate * kFrame));
  std::vector<float> block(framesPerStep * 2);
  size_t nextTouch = 0;
  size_t nextCheck = 0;
  for (int step = 1; nextCheck < c.checks.size(); ++step) {
    const double now = step * kFrame;
    for (; nextTouch < c.touches.size() && c.touches[nextTouch].at <= now; ++nextTouch)
      pad->OnPress(c.touches[nextTouch].down);
    world.Step();
    ASSERT_TRUE(audio.RenderOffline(block.data(), framesPerStep));
    double sum = 0;
    for (float v : block) sum += std::abs(v);
    const double level = sum / block.size();
    for (; nextCheck < c.checks.size() && c.checks[nextCheck].at <= now; ++nextCheck) {
      const Check& check = c.checks[nextCheck];
      SCOPED_TRACE(testing::Message() << "at " << check.at << " s");
      EXPECT_EQ(sprite->spriteName, check.sprite);
      EXPECT_GE(level, check.minLevel);
      EXPECT_LE(level, check.maxLevel);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    , PadTimingTest,
    ::testing::Values(
        // Played once from the start; the pressed look stays 0.2 s after the release.
        PadCase{"ShortTapPlaysOnce",
                1.0,
                {{0, true}, {0.3, false}},
                {{0.1, "Pad pressed", 0.05f, 0.15f},
                 {0.45, "Pad pressed", 0.4f, 0.5f},
                 {0.55, "Pad", 0.5f, 0.6f},
                 {0.95, "Pad", 0.9f, 1.0f},
                 {1.1, "Pad", 0, kSilent},
                 {2.5, "Pad", 0, kSilent}}},
        // The second tap starts the sample again from its start, without the first one under it.
        PadCase{"RetapRestartsTheSample",
                2.0,
                {{0, true}, {0.2, false}, {1.0, true}, {1.2, false}},
                {{0.9, "Pad", 0.42f, 0.48f},
                 {1.1, "Pad pressed", 0.02f, 0.08f},
                 {2.9, "Pad", 0.92f, 0.98f},
                 {3.2, "Pad", 0, kSilent}}},
        // Held past 0.8 s: the one-shot plays on to its end, then the voice loops it; a tap stops it.
        PadCase{"HoldLoopsUntilTheNextTap",
                2.0,
                {{0, true}, {1.0, false}, {4.0, true}, {4.1, false}},
                {{0.7, "Pad pressed", 0.32f, 0.38f},
                 {0.85, "Pad loop", 0.4f, 0.45f},
                 {1.5, "Pad loop", 0.72f, 0.78f},
                 {1.95, "Pad loop", 0.95f, 1.0f},
                 {2.3, "Pad loop", 0.12f, 0.2f},
                 {3.9, "Pad loop", 0.9f, 1.0f},
                 {4.05, "Pad", 0, kSilent},
                 {4.5, "Pad", 0, kSilent}}},
        // A press soon after a tap takes over: the tap's pending sprite reset must not blank the
        // held pad, and only the new one-shot sounds.
        PadCase{"PressRightAfterATapKeepsThePressedLook",
                2.0,
                {{0, true}, {0.1, false}, {0.25, true}, {0.6, false}},
                {{0.2, "Pad pressed", 0.08f, 0.12f},
                 {0.35, "Pad pressed", 0.03f, 0.07f},
                 {0.7, "Pad pressed", 0.2f, 0.25f},
                 {0.9, "Pad", 0.3f, 0.35f}}},
        // A loop stopped and a new hold begun before the first hold's loop was due: only the new
        // hold's one-shot plays, and its own loop starts when that one-shot ends.
        PadCase{"NewHoldIgnoresTheStoppedLoopsStart",
                2.0,
                {{0, true}, {1.0, false}, {1.05, true}, {1.1, false}, {1.15, true}, {3.5, false}},
                {{0.9, "Pad loop", 0.42f, 0.48f},
                 {1.12, "Pad", 0, kSilent},
                 {1.5, "Pad pressed", 0.15f, 0.2f},
                 {2.5, "Pad loop", 0.65f, 0.7f},
                 {3.3, "Pad loop", 0.05f, 0.1f}}},
        // A sample shorter than the hold has ended by then: the loop starts at once.
        PadCase{"ShortSampleLoopsAtOnce",
                0.5,
                {{0, true}, {1.0, false}},
                {{0.3, "Pad pressed", 0.55f, 0.65f},
                 {0.7, "Pad pressed", 0, kSilent},
                 {0.9, "Pad loop", 0.1f, 0.3f},
                 {1.45, "Pad loop", 0.2f, 0.4f},
                 {2.2, "Pad loop", 0.01f, 1.0f}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
