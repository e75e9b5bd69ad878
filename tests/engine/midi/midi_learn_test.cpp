/*
 * Checks how raw MIDI messages become a mapping entry, and how a learned entry then changes a
 * whole mapping. The first test feeds short timed sequences through a new MidiLearn for each case
 * and compares the last entry it gave with the expected one. The second parses a mapping, learns
 * two bindings into it and parses its Text() again, so the entries it compares have been through
 * writing and reading.
 */
#include "engine/midi/midi_learn.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

struct Message {
  uint8_t status, data1, data2;
  // Handed to Take as the time of the message, so a case can place a second message soon enough or
  // too late without waiting.
  double at;
};

// What learning `target` makes of the messages: the last entry it gave.
std::optional<MidiBinding> Learn(MidiLearnTarget target, const std::vector<Message>& messages) {
  // One learner takes the whole sequence, so a later message can refine the entry an earlier one
  // gave. A message that gives nothing leaves the earlier entry standing, and the result is empty
  // when none gave one.
  MidiLearn learn(target);
  std::optional<MidiBinding> last;
  for (const Message& m : messages)
    if (auto b = learn.Take(m.status, m.data1, m.data2, m.at)) last = b;
  return last;
}

TEST(MidiLearnTest, TheNextControlMovedBecomesTheEntryAndWhatBelongsWithItRefinesIt) {
  const MidiLearnTarget tempo{MidiAction::Tempo, MidiDeck::Left, 0};
  const MidiLearnTarget jog{MidiAction::Jog, MidiDeck::Right, 0};
  const MidiLearnTarget play{MidiAction::Play, MidiDeck::Right, 0};
  struct Case {
    const char* what;
    MidiLearnTarget target;
    std::vector<Message> messages;
    MidiBinding::Kind kind;
    // Channels count from 0 as in the status byte, so 0xB2 gives 2; -1 in lsb or touch means that
    // none was learned.
    int channel, number, lsb, touch;
    bool led;
  };
  // The high half of a status is the kind (0xB control, 0x9 note on, 0x8 note off), the low half
  // the channel. Controller 3 has its fine half at 3 + 32 = 35: arriving 0.01 later it becomes the
  // lsb, 1.5 later it leaves -1.
  const Case cases[] = {
      {"a 14-bit fader",
       tempo,
       {{0xB2, 3, 64, 0}, {0xB2, 35, 1, 0.01}},
       MidiBinding::Kind::Control,
       2,
       3,
       35,
       -1,
       false},
      {"a 7-bit fader",
       tempo,
       {{0xB2, 3, 64, 0}, {0xB2, 3, 65, 0.01}},
       MidiBinding::Kind::Control,
       2,
       3,
       -1,
       -1,
       false},
      {"the low half too late",
       tempo,
       {{0xB2, 3, 64, 0}, {0xB2, 35, 1, 1.5}},
       MidiBinding::Kind::Control,
       2,
       3,
       -1,
       -1,
       false},
      {"the low half on another channel",
       tempo,
       {{0xB2, 3, 64, 0}, {0xB3, 35, 1, 0.1}},
       MidiBinding::Kind::Control,
       2,
       3,
       -1,
       -1,
       false},
      {"a wheel touched first",
       jog,
       {{0x90, 44, 127, 0}, {0xB0, 22, 1, 0.1}},
       MidiBinding::Kind::Control,
       0,
       22,
       -1,
       44,
       false},
      {"a wheel turned first",
       jog,
       {{0xB0, 22, 127, 0}, {0x90, 45, 127, 0.2}},
       MidiBinding::Kind::Control,
       0,
       22,
       -1,
       45,
       false},
      {"a button, its note off first ignored",
       play,
       {{0x80, 36, 0, 0}, {0x91, 36, 0, 0}, {0x91, 37, 90, 0}},
       MidiBinding::Kind::Note,
       1,
       37,
       -1,
       -1,
       true},
      {"a button sending a control", play, {{0xB1, 64, 127, 0}}, MidiBinding::Kind::Control, 1, 64, -1, -1, false},
  };
  for (const Case& c : cases) {
    const auto b = Learn(c.target, c.messages);
    // Ends the test on a missing entry, as the checks below dereference it.
    ASSERT_TRUE(b) << c.what;
    EXPECT_EQ(b->action, c.target.action) << c.what;
    EXPECT_EQ(b->deck, c.target.deck) << c.what;
    EXPECT_EQ(b->kind, c.kind) << c.what;
    EXPECT_EQ(b->channel, c.channel) << c.what;
    EXPECT_EQ(b->number, c.number) << c.what;
    EXPECT_EQ(b->lsb, c.lsb) << c.what;
    EXPECT_EQ(b->touch, c.touch) << c.what;
    EXPECT_EQ(b->led, c.led) << c.what;
  }
  EXPECT_FALSE(Learn(play, {{0xF8, 0, 0, 0}, {0xE0, 0, 64, 0}})) << "clock and pitch bend are no controls to learn";
}

TEST(MidiLearnTest, ALearnedEntryTakesThePlaceOfItsActionsAndOfItsMessagesAndIsSavedAsAFile) {
  MidiMappingError error;
  auto mapping = MidiMapping::Parse(
      "{\"name\": \"Mine\", \"mappings\": [\n"
      "  {\"action\": \"play\", \"deck\": \"left\", \"note\": 36, \"led\": true},\n"
      "  {\"action\": \"cue\", \"deck\": \"left\", \"note\": 37},\n"
      "  {\"action\": \"pad\", \"note\": 60, \"index\": 0},\n"
      "  {\"action\": \"pad\", \"note\": 61, \"index\": 1},\n"
      "  {\"action\": \"jog\", \"deck\": \"left\", \"cc\": 22, \"touch\": 44, \"ticksPerTurn\": 256}\n"
      "]}",
      "mine.json", error);
  ASSERT_TRUE(mapping) << error.Text();
  // Cue takes note 36 from play, and its own old entry at 37 goes too: one is replaced for its
  // message, the other for its action.
  MidiBinding cueOnPlaysNote;
  cueOnPlaysNote.action = MidiAction::Cue;
  cueOnPlaysNote.deck = MidiDeck::Left;
  cueOnPlaysNote.number = 36;
  mapping->Learn(cueOnPlaysNote);
  // Index 1 replaces the pad at note 61 and leaves index 0 at 60, so the index is part of what
  // identifies an action. Note 44 is just the touch of the wheel, yet taking it removes the whole
  // jog entry.
  MidiBinding padOnTouch;
  padOnTouch.action = MidiAction::Pad;
  padOnTouch.index = 1;
  padOnTouch.number = 44;
  mapping->Learn(padOnTouch);
  const auto reread = MidiMapping::Parse(mapping->Text(), "again.json", error);
  ASSERT_TRUE(reread) << error.Text() << "\n" << mapping->Text();
  EXPECT_EQ(reread->name(), "Mine");
  std::vector<std::pair<MidiAction, int>> left;
  for (const MidiBinding& b : reread->bindings()) left.emplace_back(b.action, b.number);
  // The order is checked too: the surviving pad first, then the learned entries as they were
  // learned.
  const std::vector<std::pair<MidiAction, int>> expected = {
      {MidiAction::Pad, 60}, {MidiAction::Cue, 36}, {MidiAction::Pad, 44}};
  EXPECT_EQ(left, expected) << "play and the old cue gave way to the cue, pad 1 and the wheel to the pad:\n"
                            << mapping->Text();
  EXPECT_EQ(reread->bindings()[0].index, 0);
  EXPECT_EQ(reread->bindings()[2].index, 1);

  std::string why;
  // No folder can be created under /proc, not even by root, so this save has to fail.
  EXPECT_FALSE(mapping->Save("/proc/no-such-folder/mapping.json", why));
  EXPECT_FALSE(why.empty());
}

}  // namespace
