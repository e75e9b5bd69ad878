/*
 * Follows a mapping from its file to the action a message sets off. The parser tests give small
 * faulty texts and compare the complete error, line included, then load the mappings that ship
 * with the program. The router tests send several messages through one router, because the meaning
 * of a message depends on those before it: the stored high half of a 14-bit pair, or whether the
 * wheel is being touched.
 */
#include "engine/midi/midi_mapping.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/midi/midi_router.h"

using namespace engine;

namespace {

std::string File(const std::string& entries) { return "{\n  \"mappings\": [\n" + entries + "\n  ]\n}\n"; }

TEST(MidiMappingTest, ErrorsNameTheFileAndTheLine) {
  struct Case {
    std::string text;
    int line;
    std::string message;
  };
  const std::string good = "    {\"action\": \"play\", \"deck\": \"left\", \"note\": 36},\n";
  for (const Case& c : {
           Case{"{\n  \"mappings\": [\n    {\"action\": \"play\",, }\n  ]\n}", 3, "not valid JSON"},
           Case{"[]", 1, "the file needs a \"mappings\" list"},
           Case{File(good + "    {\"action\": \"spin\", \"deck\": \"left\", \"note\": 1}"), 4,
                "unknown action \"spin\""},
           Case{File(good + good + "    {\"action\": \"play\", \"note\": 1}"), 5, "\"play\" needs a \"deck\""},
           Case{File("    {\"action\": \"crossfader\"}"), 3, "a mapping needs either a \"note\" or a \"cc\""},
           Case{File("    {\"action\": \"crossfader\", \"cc\": 1,\n     \"channel\": 17}"), 3,
                "\"channel\" must be a whole number from 1 to 16"},
           Case{File("    {\"action\": \"volume\", \"deck\": \"right\", \"note\": 128}"), 3,
                "\"note\" must be a whole number from 0 to 127"},
           Case{File("    {\"action\": \"tempo\", \"deck\": \"left\", \"note\": 3, \"lsb\": 35}"), 3,
                "\"lsb\" pairs controls, not notes"},
           Case{File("    {\"action\": \"jog\", \"deck\": \"left\", \"note\": 3}"), 3, "a jog wheel sends a \"cc\""},
           Case{File("    {\"action\": \"play\", \"deck\": \"middle\", \"note\": 3}"), 3,
                "\"deck\" must be \"left\" or \"right\""},
       }) {
    MidiMappingError error;
    EXPECT_FALSE(MidiMapping::Parse(c.text, "my.json", error)) << c.text;
    EXPECT_EQ(error.Text(), "my.json:" + std::to_string(c.line) + ": " + c.message) << c.text;
  }
}

TEST(MidiMappingTest, ShippedMappingsParse) {
  for (const char* name : {"generic-two-deck.json", "keyboard.json"}) {
    MidiMappingError error;
    const auto mapping = MidiMapping::Load(std::string(TWINDECK_SOURCE_DIR) + "/resources/Controllers/" + name, error);
    ASSERT_TRUE(mapping) << error.Text();
    EXPECT_FALSE(mapping->name().empty());
    EXPECT_GT(mapping->bindings().size(), 10u);
  }
  MidiMappingError error;
  EXPECT_FALSE(MidiMapping::Load(TWINDECK_SOURCE_DIR, error)) << "a folder is no mapping file";
  // Lines count from 1, so 0 marks an error about the file as a whole.
  EXPECT_EQ(error.line, 0);
}

MidiRouter RouterFor(const std::string& entries) {
  MidiMappingError error;
  auto mapping = MidiMapping::Parse(File(entries), "test.json", error);
  // ASSERT_TRUE returns without a value and cannot be used in a function that returns a router;
  // after a failure the caller gets one with no mapping set.
  EXPECT_TRUE(mapping) << error.Text();
  MidiRouter router;
  if (mapping) router.SetMapping(*mapping);
  return router;
}

TEST(MidiRouterTest, FourteenBitPairsCombineTheirHalves) {
  // The file counts channels from 1 and the status byte from 0, so channel 2 is 0xB1 below.
  MidiRouter router = RouterFor(
      "    {\"action\": \"tempo\", \"deck\": \"left\", \"channel\": 2, \"cc\": 0, \"lsb\": 32},\n"
      "    {\"action\": \"volume\", \"deck\": \"left\", \"channel\": 2, \"cc\": 7}");
  auto msb = router.Route(0xB1, 0, 0x40);
  ASSERT_TRUE(msb);
  EXPECT_EQ(msb->action, MidiAction::Tempo);
  // Until the low half arrives it counts as 0: 0x40 << 7 is 8192, and 8192 / 16383 is just over
  // 0.5.
  EXPECT_FLOAT_EQ(msb->value, float(0x40 << 7) / 16383.0f);
  auto lsb = router.Route(0xB1, 32, 0x7F);
  ASSERT_TRUE(lsb);
  // The stored high half is joined with the new low one: 8192 + 127 = 8319.
  EXPECT_FLOAT_EQ(lsb->value, float((0x40 << 7) | 0x7F) / 16383.0f);
  // A new high half drops the old low one: 127 << 7 is 16256, about 0.992. Keeping the earlier
  // 0x7F would already give 1 here.
  EXPECT_FLOAT_EQ(router.Route(0xB1, 0, 0x7F)->value, float(0x7F << 7) / 16383.0f);
  EXPECT_FLOAT_EQ(router.Route(0xB1, 32, 0x7F)->value, 1.0f);
  EXPECT_FLOAT_EQ(router.Route(0xB1, 7, 127)->value, 1.0f) << "a 7-bit control reaches 1 too";
  EXPECT_FALSE(router.Route(0xB0, 0, 10)) << "another channel";
  EXPECT_FALSE(router.Route(0xB1, 33, 10));
  EXPECT_EQ(router.unknownMessages(), 2u);
}

TEST(MidiRouterTest, JogScratchesWhileTouchedAndNudgesOtherwise) {
  MidiRouter router = RouterFor(
      "    {\"action\": \"jog\", \"deck\": \"right\", \"cc\": 22, \"touch\": 44, \"ticksPerTurn\": 256},\n"
      "    {\"action\": \"play\", \"deck\": \"right\", \"note\": 36}");
  auto nudge = router.Route(0xB0, 22, 3);
  ASSERT_TRUE(nudge);
  EXPECT_FALSE(nudge->scratch);
  // Three ticks forward of the 256 that make a turn.
  EXPECT_DOUBLE_EQ(nudge->turns, 3.0 / 256);
  const auto touched = router.Route(0x90, 44, 100);
  ASSERT_TRUE(touched);
  EXPECT_TRUE(touched->touch && touched->scratch) << "the touch holds the record";
  EXPECT_EQ(touched->turns, 0.0);
  auto scratch = router.Route(0xB0, 22, 126);
  ASSERT_TRUE(scratch);
  EXPECT_TRUE(scratch->scratch);
  // Backward ticks come as 7-bit two's complement: 126 - 128 = -2.
  EXPECT_DOUBLE_EQ(scratch->turns, -2.0 / 256);
  EXPECT_FALSE(router.Route(0x90, 44, 0)->scratch) << "a note on at velocity 0 lets go";
  EXPECT_FALSE(router.Route(0xB0, 22, 1)->scratch);
  // A button gives the full 1 at velocity 90, not 90 / 127.
  EXPECT_EQ(router.Route(0x90, 36, 90)->value, 1.0f);
  EXPECT_EQ(router.Route(0x80, 36, 0)->value, 0.0f);
  // The touch notes and the note off count as known messages too.
  EXPECT_EQ(router.unknownMessages(), 0u);
}

}  // namespace
