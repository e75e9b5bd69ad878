/*
 * Drives preset changes of the sound library in a simulated console and checks which clips, names
 * and callbacks result. A request only marks a change as pending; later frames finish the decode,
 * move the songs pointer to another slot of the table and run the callbacks. Most tests therefore
 * build the world, request a preset, step until the pending flag clears and then compare slots.
 * The last tests cover the pad samples, the fixed frame clock and the warning about empty folders.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/console_fixture.h"

namespace {

using testing_support::ConsoleWorld;

// A null place becomes "-", so one comparison checks a slot's length and which places are empty.
std::vector<std::string> Names(const console::SoundPack::ClipList& clips) {
  std::vector<std::string> names;
  for (const auto& clip : clips) names.push_back(clip ? clip->name() : "-");
  return names;
}

// Counts a slot once if it holds at least one clip; a slot of six nulls has length but counts as
// 0.
int FilledSlots(const console::SoundPack& pack) {
  int filled = 0;
  for (const auto& slot : pack.presets) {
    bool any = false;
    for (const auto& clip : slot) any = any || clip != nullptr;
    filled += any ? 1 : 0;
  }
  return filled;
}

class LibraryPresetTest : public ::testing::Test {
 protected:
  void SetUp() override { world.Build(); }
  // The assertion returns from this helper only: after a failed wait the calling test is marked
  // failed but still runs its remaining lines.
  void Switch(int num) {
    world.pack->ChangePreset(num);
    ASSERT_TRUE(world.StepUntil([&] { return !world.pack->isChangingPreset(); }));
  }
  ConsoleWorld world;
};

TEST_F(LibraryPresetTest, StartsWithTheFirstPresetFolderInFileNameOrder) {
  const auto& pack = *world.pack;
  EXPECT_EQ(pack.songs, &pack.presets[0]);
  EXPECT_EQ(Names(*pack.songs),
            (std::vector<std::string>{"p1-song0", "p1-song1", "p1-song2", "p1-song3", "p1-song4", "p1-song5"}));
  EXPECT_EQ(pack.nameTrack, Names(*pack.songs));
  EXPECT_EQ(FilledSlots(pack), 1);
}

TEST_F(LibraryPresetTest, SwitchingKeepsExactlyOnePresetInMemory) {
  // Preset numbers start at 1 and table indices at 0, so preset 12 lands in presets[11].
  Switch(12);
  const auto& pack = *world.pack;
  EXPECT_EQ(pack.songs, &pack.presets[11]);
  EXPECT_EQ(Names(pack.presets[11]), (std::vector<std::string>{"p12-song0", "p12-song1", "p12-song2", "p12-song3"}));
  EXPECT_EQ(pack.nameTrack, Names(pack.presets[11]));
  // The first slot is emptied place by place: its length stays.
  EXPECT_EQ(Names(pack.presets[0]), std::vector<std::string>(6, "-"));
  EXPECT_EQ(FilledSlots(pack), 1);

  Switch(1);
  EXPECT_EQ(pack.songs, &pack.presets[0]);
  EXPECT_EQ(Names(pack.presets[11]), std::vector<std::string>(4, "-"));
  // Back from four names to six: the name list follows the new preset's length.
  EXPECT_EQ(pack.nameTrack.size(), 6u);
  EXPECT_EQ(FilledSlots(pack), 1);
}

TEST_F(LibraryPresetTest, TheSwapWaitsForTheDecodeAndRunsTheCallerAfterIt) {
  bool swapped = false;
  world.pack->ChangePreset(3, [&] {
    swapped = true;
    // The caller sees the new songs when it rebuilds.
    EXPECT_EQ(world.pack->nameTrack.front(), "p3-song0");
  });
  // No frame has run since the request, so the old songs must still be in place.
  EXPECT_TRUE(world.pack->isChangingPreset());
  EXPECT_EQ(world.pack->songs, &world.pack->presets[0]);
  EXPECT_FALSE(swapped);
  ASSERT_TRUE(world.StepUntil([&] { return swapped; }));
  EXPECT_EQ(world.pack->songs, &world.pack->presets[2]);
}

TEST_F(LibraryPresetTest, ANewerRequestReplacesAPendingOne) {
  int calls = 0;
  world.pack->ChangePreset(5, [&] { ++calls; });
  world.pack->ChangePreset(7, [&] { ++calls; });
  ASSERT_TRUE(world.StepUntil([&] { return !world.pack->isChangingPreset(); }));
  EXPECT_EQ(world.pack->songs, &world.pack->presets[6]);
  // The replaced request loads nothing, yet its callback still runs, together with the newer one,
  // so no caller is left waiting.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(FilledSlots(*world.pack), 1);
}

TEST_F(LibraryPresetTest, ANumberOutsideTheTableReloadsTheFirstPresetAndLeavesTheOthers) {
  Switch(4);
  // Both numbers lie just outside 1 to 12. The first pass falls back from preset 4, the second
  // while the first preset is already current.
  for (int num : {0, 13}) {
    SCOPED_TRACE(num);
    Switch(num);
    EXPECT_EQ(world.pack->songs, &world.pack->presets[0]);
    EXPECT_EQ(world.pack->nameTrack.front(), "p1-song0");
    EXPECT_EQ(Names(world.pack->presets[3]).front(), "p4-song0");
  }
}

TEST_F(LibraryPresetTest, OneshotFolderFillsThePadSamples) {
  world.pack->LoadRes2();
  EXPECT_EQ(Names(world.pack->padSounds), (std::vector<std::string>{"shot0", "shot1", "shot2"}));
}

// On the fixed frame clock of a scripted run the switch completes in the frame after the request,
// however long the decoding takes, so two runs of one script hear the same songs at the same time.
TEST(LibraryPresetFixedClock, TheSwitchCompletesInTheNextFrame) {
  testing_support::ConsoleOptions options;
  options.songSeconds = 4;
  ConsoleWorld world(options);
  world.Build();
  bool swapped = false;
  world.pack->ChangePreset(2, [&] { swapped = true; });
  // Exactly one step, not StepUntil: a swap that needed a second frame would fail here.
  world.Step();
  EXPECT_TRUE(swapped);
  EXPECT_EQ(world.pack->nameTrack.front(), "p2-song0");
}

// Folders without audio are named in the log (the console shows the same list); runs of presets
// are written as ranges. A complete data folder says nothing.
TEST(LibraryMissingPacksTest, FoldersWithoutAudioAreNamed) {
  // Returns the last matching warning, or an empty string when there is none.
  auto warned = [](const ConsoleWorld& world) {
    std::string found;
    for (const std::string& line : world.Warnings())
      if (line.find("has no sound packs") != std::string::npos) found = line;
    return found;
  };
  {
    ConsoleWorld complete;
    complete.Build();
    EXPECT_EQ(warned(complete), "");
  }
  testing_support::ConsoleOptions options;
  // Index i stands for folder preset(i + 4): the zeros at 1 to 3 give preset5-preset7, those at 5
  // and 11 give preset9 and preset15.
  options.presetSongs = {6, 0, 0, 0, 4, 0, 4, 4, 4, 4, 4, 0};
  options.padSamples = 0;
  ConsoleWorld world(options);
  world.Build();
  const std::string line = warned(world);
  EXPECT_NE(line.find(": preset5-preset7, preset9, preset15, Oneshots"), std::string::npos) << line;
}

}  // namespace
