/*
 * Injects key events into a world with one KeyboardManager and records by name, in order, the
 * notifications it raises. Events take effect on the next world step, so a test presses keys,
 * steps, and compares the list. The checks cover which chords count, which shortcuts exclude one
 * another when several keys go down in one frame, and when nothing may be raised.
 */
#include "console/keyboard_manager.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/input/input.h"
#include "support/ui_world.h"

namespace {

using console::KeyboardManager;
using engine::Input;
using engine::Key;

// Subscribes to the manager's ten notifications and turns them into names in `raised`, so a test
// can compare what was raised and in which order.
class KeyboardTest : public ::testing::Test {
 protected:
  testing_support::UiWorld world;
  KeyboardManager* manager = nullptr;
  std::vector<std::string> raised;
  std::vector<engine::Subscription> subscriptions;

  void SetUp() override {
    world.Load([&] { manager = &engine::Node::Create("Keyboard").AddComponent<KeyboardManager>(); });
    // The notifications are static members of KeyboardManager, so their addresses can be listed
    // without the instance.
    const std::pair<console::KeyboardAction*, const char*> all[] = {
        {&KeyboardManager::SettingsPressed, "Settings"}, {&KeyboardManager::OpenPressed, "Open"},
        {&KeyboardManager::SavePressed, "Save"},         {&KeyboardManager::CopyPressed, "Copy"},
        {&KeyboardManager::PastePressed, "Paste"},       {&KeyboardManager::CutPressed, "Cut"},
        {&KeyboardManager::ZoomInPressed, "ZoomIn"},     {&KeyboardManager::ZoomOutPressed, "ZoomOut"},
        {&KeyboardManager::ExitPressed, "Exit"},         {&KeyboardManager::SpacePressed, "Space"}};
    for (auto [action, name] : all) {
      // The callback keeps its own copy of the name and a pointer to this fixture.
      std::string n = name;
      subscriptions.push_back(action->Subscribe([this, n] { raised.push_back(n); }));
    }
    world.Step();
  }
  // The static notifications outlive the fixture; a subscription left behind would call into a
  // destroyed object.
  void TearDown() override { subscriptions.clear(); }

  // Holds `held`, presses `pressed` in one frame, then lets everything go.
  std::vector<std::string> Frame(std::initializer_list<Key> held, std::initializer_list<Key> pressed) {
    // The held keys get a frame of their own, and the list is cleared after it, so the result
    // holds just what the pressed keys raised. The copy is taken before the releasing step, which
    // leaves no key down for the next call.
    for (Key k : held) Input::InjectKeyDown(k);
    world.Step();
    raised.clear();
    for (Key k : pressed) Input::InjectKeyDown(k);
    world.Step();
    std::vector<std::string> out = raised;
    for (Key k : held) Input::InjectKeyUp(k);
    for (Key k : pressed) Input::InjectKeyUp(k);
    world.Step();
    return out;
  }
};

using Names = std::vector<std::string>;

TEST_F(KeyboardTest, EachShortcutRaisesItsNotification) {
  struct Case {
    Key key;
    const char* name;
  };
  const Case cases[] = {{Key::Comma, "Settings"}, {Key::O, "Open"},        {Key::S, "Save"},
                        {Key::C, "Copy"},         {Key::V, "Paste"},       {Key::X, "Cut"},
                        {Key::Equals, "ZoomIn"},  {Key::Minus, "ZoomOut"}, {Key::Q, "Exit"}};
  for (const Case& c : cases) EXPECT_EQ(Frame({Key::LeftCommand}, {c.key}), Names{c.name}) << c.name;
  EXPECT_EQ(Frame({}, {Key::Space}), Names{"Space"});
  // Space needs no modifier, and holding one does not block it.
  EXPECT_EQ(Frame({Key::LeftCommand}, {Key::Space}), Names{"Space"});
}

TEST_F(KeyboardTest, SaveStandsAloneWhileTheRestIsAChainOfFirstMatches) {
  // Save lets Copy or Space follow in the same frame, while Copy ends the search before Paste and
  // Space. Settings comes first and shuts out even Save.
  EXPECT_EQ(Frame({Key::LeftCommand}, {Key::S, Key::C}), (Names{"Save", "Copy"}));
  EXPECT_EQ(Frame({Key::LeftCommand}, {Key::S, Key::Space}), (Names{"Save", "Space"}));
  EXPECT_EQ(Frame({Key::LeftCommand}, {Key::C, Key::V, Key::Space}), Names{"Copy"});
  EXPECT_EQ(Frame({Key::LeftCommand}, {Key::Comma, Key::S}), Names{"Settings"});
  EXPECT_EQ(Frame({Key::LeftCommand}, {Key::O, Key::C}), Names{"Open"});
}

// Modifier and key down and up again between two frames: the chord is there on the next frame,
// and only when the modifier went down first.
TEST_F(KeyboardTest, AChordTypedWithinOneFrameCounts) {
  raised.clear();
  // The order of the injected events matters, not just the set of keys: the same four events with
  // O first raise nothing below.
  for (Key k : {Key::LeftCommand, Key::O}) Input::InjectKeyDown(k);
  for (Key k : {Key::O, Key::LeftCommand}) Input::InjectKeyUp(k);
  world.Step();
  EXPECT_EQ(raised, Names{"Open"});
  raised.clear();
  Input::InjectKeyDown(Key::O);
  Input::InjectKeyDown(Key::LeftCommand);
  Input::InjectKeyUp(Key::O);
  Input::InjectKeyUp(Key::LeftCommand);
  world.Step();
  EXPECT_EQ(raised, Names{}) << "O went down before the modifier";
}

TEST_F(KeyboardTest, OnlyTheLeftCommandKeyIsTheModifier) {
  EXPECT_EQ(Frame({Key::RightCommand}, {Key::S}), Names{});
  EXPECT_EQ(Frame({Key::LeftControl}, {Key::S}), Names{});
  EXPECT_EQ(Frame({}, {Key::S}), Names{});
}

TEST_F(KeyboardTest, AHeldKeyRaisesOnceAndDisabledRaisesNothing) {
  Input::InjectKeyDown(Key::LeftCommand);
  Input::InjectKeyDown(Key::S);
  raised.clear();
  // Five frames with both keys down still give one Save, as the press counts and not the held
  // state.
  world.Step(5);
  EXPECT_EQ(raised, Names{"Save"});
  Input::InjectKeyUp(Key::S);
  Input::InjectKeyUp(Key::LeftCommand);
  world.Step();

  // Disabling stops the bare Space as well as the chords.
  manager->Enabled = false;
  EXPECT_EQ(Frame({Key::LeftCommand}, {Key::S}), Names{});
  EXPECT_EQ(Frame({}, {Key::Space}), Names{});
}

}  // namespace
