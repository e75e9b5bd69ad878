#include <gtest/gtest.h>

#include <cmath>

#include "deck_world.h"
#include "engine/core/device.h"
#include "engine/input/input.h"
#include "engine/store/settings_store.h"

namespace console_tests {
namespace {

using engine::Vec2;

struct ShapeCase {
  float width, height, expected;
};

TEST(TurntableShape, NeedleOffsetFollowsBackgroundShape) {
  for (const ShapeCase c :
       {ShapeCase{1920, 1080, 5}, {1024, 768, -5}, {1600, 1000, 0}, {1700, 1000, -5}, {1400, 1000, -5}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    DeckWorldOptions options;
    options.backgroundWidth = c.width;
    options.backgroundHeight = c.height;
    DeckWorld world(options);
    world.Build();
    EXPECT_EQ(world.right.control->iPadOrIPhone, c.expected);
    EXPECT_EQ(world.left.control->iPadOrIPhone, c.expected);
  }
}

class TurntableTest : public testing::Test {
 protected:
  void SetUp() override { world.Build(); }

  // The scratch line of a deck, in screen pixels.
  static float Line(const DeckParts& deck) {
    return (deck.control->isLeft == 1 ? 0.185f : 0.816f) * engine::Device::ScreenWidth();
  }
  // Presses the platter at `dx` screen pixels from its scratch line (one frame: the platter is
  // held still in it).
  void Press(const DeckParts& deck, float dx) {
    pointer = {Line(deck) + dx, 360};
    world.PressAt(DeckWorld::ScreenToUi(pointer));
  }
  // Moves the held pointer by `dy` screen pixels (negative: down) and runs one frame.
  void Move(float dy) {
    pointer.y += dy;
    engine::Input::InjectPointerMove(DeckWorld::ScreenToUi(pointer));
    world.Step();
  }
  void Release() { world.ReleaseAt(DeckWorld::ScreenToUi(pointer)); }

  DeckWorld world;
  Vec2 pointer;
};

struct ScratchCase {
  bool leftDeck;
  float pressDx;  // from the scratch line
  float moveDy;   // per frame, screen pixels (y upwards)
  bool forward;
};

TEST_F(TurntableTest, ScratchDirectionDependsOnSideOfLineAndSignOfMovement) {
  const ScratchCase cases[] = {
      {true, 40, -10, true},  {true, 40, 10, false},  {true, -40, 10, true},  {true, -40, -10, false},
      {false, 40, -10, true}, {false, 40, 10, false}, {false, -40, 10, true}, {false, -40, -3, false},
  };
  for (const ScratchCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.leftDeck ? "left" : "right") << " dx " << c.pressDx << " dy " << c.moveDy);
    DeckParts& deck = c.leftDeck ? world.left : world.right;
    world.PlaySong(deck, c.leftDeck ? 1 : 0, 5.0);
    Press(deck, c.pressDx);
    EXPECT_TRUE(deck.control->isPressed);
    const float startAngle = deck.control->povorot;

    for (int frame = 1; frame <= 3; ++frame) {
      Move(c.moveDy * frame);  // speed does not matter, only the sign
      EXPECT_NEAR(deck.voice->time(), 5.0 + (c.forward ? 0.1 : -0.1) * frame, 1e-6);
      EXPECT_FLOAT_EQ(deck.control->povorot, startAngle + (c.forward ? -5.0f : 5.0f) * frame);
      EXPECT_FLOAT_EQ(deck.disk->localRotation, deck.control->povorot);
      EXPECT_FLOAT_EQ(DeckWorld::Pitch(deck), c.forward ? 1.5f : 0.2f);
      EXPECT_TRUE(deck.voice->isPlaying());
    }

    // Held still: silent at normal pitch, the platter does not turn.
    const float heldAngle = deck.control->povorot;
    world.Step();
    EXPECT_FALSE(deck.voice->isPlaying());
    EXPECT_FLOAT_EQ(DeckWorld::Pitch(deck), 1.0f);
    EXPECT_FLOAT_EQ(deck.control->povorot, heldAngle);

    Release();
    EXPECT_FALSE(deck.control->isPressed);
    EXPECT_TRUE(deck.voice->isPlaying());
    EXPECT_FLOAT_EQ(DeckWorld::Pitch(deck), 1.0f);
    world.main->PauseDisk(deck.disk, deck.voice);
  }
}

TEST_F(TurntableTest, PlatterTurnsWithoutSoundWhenDeckIsIdle) {
  Press(world.left, 40);
  Move(-10);
  EXPECT_FLOAT_EQ(world.left.control->povorot, -5.0f);
  EXPECT_FALSE(world.left.voice->isPlaying());
  Release();
  EXPECT_FALSE(world.left.voice->isPlaying());
}

TEST_F(TurntableTest, LeftBackwardScratchAtStartKeepsPosition) {
  world.PlaySong(world.left, 1, 0.05);
  Press(world.left, 40);
  Move(10);
  EXPECT_NEAR(world.left.voice->time(), 0.05, 1e-6);
  EXPECT_FLOAT_EQ(world.left.control->povorot, 5.0f);
  EXPECT_FLOAT_EQ(DeckWorld::Pitch(world.left), 0.2f);
}

TEST_F(TurntableTest, RightBackwardScratchAtStartOfFirstSongEndsHold) {
  world.PlaySong(world.right, 0, 0.1);
  Press(world.right, 40);
  Move(10);
  EXPECT_FALSE(world.right.control->isPressed);
  EXPECT_TRUE(world.right.control->stateOfMooveBack);
  EXPECT_TRUE(world.right.voice->isPlaying());
  EXPECT_FLOAT_EQ(DeckWorld::Pitch(world.right), 1.0f);
  EXPECT_NEAR(world.right.voice->time(), 0.1, 1e-6);
  // The hold has ended: further movement no longer scratches, and the user's release keeps playing.
  Move(10);
  EXPECT_NEAR(world.right.voice->time(), 0.1, 1e-6);
  Release();
  EXPECT_TRUE(world.right.voice->isPlaying());
}

TEST_F(TurntableTest, RightBackwardScratchAtStartRunsIntoPreviousTrack) {
  world.PlaySong(world.right, 2, 0.15);
  Press(world.right, 40);
  Move(10);
  EXPECT_EQ(world.right.control->curSong, 0);
  EXPECT_EQ(world.right.voice->clip(), (*world.pack->songs)[0]);
  EXPECT_NEAR(world.right.voice->time(), world.options.songSeconds - 0.1, 1e-6);
}

TEST_F(TurntableTest, ForwardScratchNearTheEnd) {
  // Right deck: the last 0.2 s run on into the next track.
  world.PlaySong(world.right, 0, world.options.songSeconds - 0.15);
  Press(world.right, 40);
  Move(-10);
  EXPECT_EQ(world.right.control->curSong, 2);
  EXPECT_NEAR(world.right.voice->time(), 0, 1e-6);
  EXPECT_TRUE(world.right.voice->isPlaying());
  Release();

  // Left deck: no such rule, the position just steps on.
  world.PlaySong(world.left, 1, world.options.songSeconds - 0.15);
  Press(world.left, 40);
  Move(-10);
  EXPECT_EQ(world.left.control->curSong, 1);
  EXPECT_NEAR(world.left.voice->time(), world.options.songSeconds - 0.05, 1e-6);
}

// On a window twice the design size the scratch line is at 0.185 of the window's pixels, which is
// 0.185 of the UI width too: a press just right of it in screen pixels counts as right of it.
TEST(TurntableScreen, ScratchLineIsInScreenPixels) {
  DeckWorldOptions options;
  options.windowWidth = 2560;
  options.windowHeight = 1440;
  DeckWorld world(options);
  world.Build();
  world.PlaySong(world.left, 1, 5.0);
  Vec2 pointer{0.185f * 2560 + 8, 720};
  world.PressAt(DeckWorld::ScreenToUi(pointer));
  EXPECT_FLOAT_EQ(world.left.control->mousePos.x, pointer.x);
  pointer.y -= 20;
  engine::Input::InjectPointerMove(DeckWorld::ScreenToUi(pointer));
  world.Step();
  EXPECT_NEAR(world.left.voice->time(), 5.1, 1e-6);  // down, right of the line: forward
}

TEST_F(TurntableTest, SpinsWhilePlayingAndNotHeld) {
  world.PlaySong(world.right, 0, 1.0);
  world.StepSeconds(0.2);
  const float angle = world.right.control->povorot;
  EXPECT_LT(angle, 0);
  EXPECT_FLOAT_EQ(std::fmod(angle, 1.5f), 0.0f);
  EXPECT_FLOAT_EQ(world.right.disk->localRotation, angle);
  EXPECT_FLOAT_EQ(world.left.control->povorot, 0.0f);  // not playing
  // Stop squares the drawn platter only; the spin goes on from the accumulated angle.
  world.main->StopDisk(world.right.disk, world.right.voice);
  EXPECT_FLOAT_EQ(world.right.control->povorot, angle);
}

struct NeedleCase {
  bool leftDeck;
  int curSong;
  double time;
  std::vector<float> added;  // measured lengths of added files
  int addedPaths;            // added files, measured or not
  float expectedFactor;
};

TEST_F(TurntableTest, NeedleFollowsTheDecksProgramme) {
  // Four 10 s songs: each deck's own programme is 20 s, plus every added file.
  const NeedleCase cases[] = {
      {false, 0, 0, {}, 0, 0},           {false, 2, 9.9, {}, 0, 14.925f},
      {true, 1, 5, {}, 0, 3.75f},        {true, 3, 2, {}, 0, 9},
      {false, 2, 5, {20}, 1, 5.625f},     // 15 s of 40
      {false, 30, 10, {20}, 1, 11.25f},   // all songs + 10 s of the added file
      {true, 31, 4, {20, 10}, 2, 13.2f},  // 20 + 20 behind, + 4 s, of 50
  };
  const float offset = world.right.control->iPadOrIPhone;
  for (const NeedleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.leftDeck ? "left" : "right") << " song " << c.curSong);
    DeckParts& deck = c.leftDeck ? world.left : world.right;
    world.pack->durationLoadTrack = c.added;
    world.pack->pathLoadTrack.assign(c.addedPaths, "/music/a.mp3");
    deck.voice->SetClip((*world.pack->songs)[c.leftDeck ? 1 : 0]);
    deck.voice->SetTime(c.time);
    deck.control->curSong = c.curSong;
    deck.control->NeedleMove();
    EXPECT_NEAR(deck.control->moveFactor, c.expectedFactor, 1e-4);
    EXPECT_NEAR(deck.needle->localRotation, deck.control->leftOrRight * (c.expectedFactor - offset), 1e-4);
  }
}

TEST_F(TurntableTest, NeedleWaitsWhileAnAddedFileIsMeasured) {
  world.right.voice->SetClip((*world.pack->songs)[0]);
  world.right.voice->SetTime(5);
  world.right.control->NeedleMove();
  const float before = world.right.needle->localRotation;
  world.pack->pathLoadTrack = {"/music/a.mp3"};  // length not yet known
  world.right.voice->SetTime(9);
  world.right.control->NeedleMove();
  EXPECT_FLOAT_EQ(world.right.needle->localRotation, before);
}

TEST_F(TurntableTest, AutoAdvanceAtTheEndUnlessLooping) {
  world.PlaySong(world.right, 0, 9.95);
  world.Step();
  EXPECT_EQ(world.right.control->curSong, 2);
  EXPECT_TRUE(world.right.voice->isPlaying());

  world.right.loop->isPlaying = true;
  world.PlaySong(world.right, 0, 9.95);
  world.Step();
  EXPECT_EQ(world.right.control->curSong, 0);
  EXPECT_NEAR(world.right.voice->time(), 9.95, 1e-6);
}

TEST_F(TurntableTest, AutomixHandsOverAtSeventyPercentAndPausesAtTheEnd) {
  world.right.control->enableAutomix = world.left.control->enableAutomix = true;
  EXPECT_EQ(world.left.control->curSong, 1);  // the left deck's own first song
  world.PlaySong(world.right, 0, 6.5);
  world.Step();
  EXPECT_TRUE(world.right.control->stateKostil);
  EXPECT_FLOAT_EQ(world.crossFade->value(), 0.5f);

  world.right.voice->SetTime(7.1);
  world.Step();
  EXPECT_FALSE(world.right.control->stateKostil);
  EXPECT_TRUE(world.left.control->stateKostil);
  EXPECT_EQ(world.left.control->curSong, 3);
  EXPECT_TRUE(world.left.control->isPlaying);
  // The first step at once, then one every 10 s x 0.3 / 100 = 0.03 s, towards the left deck.
  EXPECT_LE(world.crossFade->value(), 0.49f + 1e-5f);
  const float early = world.crossFade->value();
  world.StepSeconds(0.3);
  const float later = world.crossFade->value();
  EXPECT_NEAR(early - later, 0.1f, 0.025f);
  // The volumes follow the crossfader on every step.
  EXPECT_NEAR(world.right.voice->volume(), later, 1e-5);
  EXPECT_NEAR(world.left.voice->volume(), 1 - later, 1e-5);
  EXPECT_EQ(engine::SettingsStore::GetInt("crossFadeState"), static_cast<int>(std::floor(later * 10)));

  world.right.voice->SetTime(9.95);
  world.Step();
  EXPECT_FALSE(world.right.control->isPlaying);
  EXPECT_FALSE(world.right.voice->isPlaying());
  const float stopped = world.crossFade->value();
  world.StepSeconds(0.3);
  EXPECT_FLOAT_EQ(world.crossFade->value(), stopped);
  EXPECT_TRUE(world.left.control->isPlaying);
}

}  // namespace
}  // namespace console_tests
