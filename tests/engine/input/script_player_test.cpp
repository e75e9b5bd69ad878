#include "engine/input/script_player.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/sprite.h"
#include "support/ui_world.h"

namespace {

using engine::Node;

class ScriptTest : public ::testing::Test {
 protected:
  testing_support::UiWorld world;
  engine::Button* play = nullptr;
  engine::Button* decoy = nullptr;
  int playClicks = 0, decoyClicks = 0;

  void SetUp() override {
    world.Load([&] {
      Node& root = Node::Create("UI Root");
      Node& deck = Node::Create("RightDeck", &root);
      Node& p = Node::Create("PlayBtn", &deck);
      p.localPosition = {900, 200};
      p.AddComponent<engine::Sprite>().SetSize(80, 80);
      play = &p.AddComponent<engine::Button>();
      Node& d = Node::Create("Decoy", &root);
      d.localPosition = {200, 200};
      d.AddComponent<engine::Sprite>().SetSize(80, 80);
      decoy = &d.AddComponent<engine::Button>();
    });
    play->onClick.SubscribeForever([&] { ++playClicks; });
    decoy->onClick.SubscribeForever([&] { ++decoyClicks; });
  }

  void Play(const std::string& script) {
    std::string error;
    ASSERT_TRUE(world.ui().PlayScript(script, error)) << error;
  }
};

TEST_F(ScriptTest, ATapReachesTheNamedButtonAtItsTime) {
  Play("# the right deck's play button\nat 0.5 tap UI Root/RightDeck/PlayBtn\nat 1 tap Decoy\n");
  world.StepSeconds(0.45);
  EXPECT_EQ(playClicks, 0);
  world.StepSeconds(0.1);
  EXPECT_EQ(playClicks, 1);
  EXPECT_EQ(decoyClicks, 0);
  world.StepSeconds(0.6);
  EXPECT_EQ(decoyClicks, 1);
  EXPECT_TRUE(world.ui().script()->finished());
  EXPECT_FALSE(world.engine().QuitRequested());
}

TEST_F(ScriptTest, AMissingNodeStopsTheRunWithStatusTwo) {
  Play("at 0 tap LeftDisk\nat 0.1 tap Decoy\nat 0.2 quit\n");
  world.Step(20);
  EXPECT_TRUE(world.ui().script()->failed());
  EXPECT_TRUE(world.engine().QuitRequested());
  EXPECT_EQ(world.engine().ExitStatus(), 2);
  EXPECT_EQ(decoyClicks, 0);
}

// Entries made from one template share a name: "#N" reaches the N-th in scene order, and two
// pointer actions that fall into one frame stop the run instead of losing one of them.
TEST_F(ScriptTest, AnIndexReachesTheNthNodeOfOneName) {
  Node& root = *Node::Find("UI Root");
  int clicks[3] = {};
  for (int i = 0; i < 3; ++i) {
    Node& entry = Node::Create("Entry(Clone)", &root);
    entry.localPosition = {300.0f + 200 * i, 500};
    entry.AddComponent<engine::Sprite>().SetSize(80, 80);
    entry.AddComponent<engine::Button>().onClick.SubscribeForever([&clicks, i] { ++clicks[i]; });
  }
  Play(
      "at 0.1 tap \"Entry(Clone)\"#2\nat 0.2 tap UI Root/Entry(Clone)#3\nat 0.3 tap Entry(Clone)\nat 0.4 tap "
      "Entry(Clone)#4\n");
  world.StepSeconds(0.35);
  EXPECT_EQ(clicks[0], 1);
  EXPECT_EQ(clicks[1], 1);
  EXPECT_EQ(clicks[2], 1);
  EXPECT_FALSE(world.ui().script()->failed());
  world.StepSeconds(0.1);
  EXPECT_TRUE(world.ui().script()->failed()) << "there is no fourth";
  EXPECT_EQ(world.engine().ExitStatus(), 2);
}

TEST_F(ScriptTest, TwoTapsInOneFrameStopTheRun) {
  Play("at 0.51 tap PlayBtn\nat 0.515 tap Decoy\n");  // one 1/60 s frame holds both times
  world.StepSeconds(0.6);
  EXPECT_TRUE(world.ui().script()->failed());
  EXPECT_EQ(world.engine().ExitStatus(), 2);
  EXPECT_EQ(decoyClicks, 0);
}

TEST_F(ScriptTest, DragKeysAndQuitGoThroughTheInputPath) {
  Play("at 0.1 drag Decoy 0 -150 0.25\nkeydown leftcommand\nkey s\nat 0.5 keyup leftcommand\nat 0.6 quit 3\n");
  world.StepSeconds(0.1);
  EXPECT_TRUE(engine::Input::GetKey(engine::Key::LeftCommand));
  EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::S));
  world.Step();
  EXPECT_TRUE(engine::Input::GetKeyUp(engine::Key::S));
  EXPECT_TRUE(engine::Input::GetMouseButton(0));
  world.StepSeconds(0.4);
  EXPECT_FALSE(engine::Input::GetMouseButton(0));
  EXPECT_EQ(engine::Input::PointerPosition(), (engine::Vec2{200, 50}));
  EXPECT_EQ(decoyClicks, 0);  // dragged, not clicked
  EXPECT_FALSE(engine::Input::GetKey(engine::Key::LeftCommand));
  world.StepSeconds(0.2);
  EXPECT_EQ(world.engine().ExitStatus(), 3);
}

TEST(ScriptParse, BadLinesAreRejectedWithTheirNumber) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"at x tap A", "line 1"},
      {"tap", "wants a node"},
      {"\n\njump A", "line 3: unknown action"},
      {"drag A 10", "DX and DY"},
      {"key hyperspace", "unknown key"},
      {"screenshot", "file name"},
      {"quit now", "exit status"},
      {"tap \"Pad 3", "line 1: a double quote is not closed"},
      {"tap A#0", "node number from 1"},
      {"at 1 tap A\nrelease B", "line 2: a second pointer action at the time of line 1"},
  };
  for (const Case& c : cases) {
    engine::ScriptPlayer p;
    std::string error;
    EXPECT_FALSE(p.Load(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  engine::ScriptPlayer p;
  std::string error;
  ASSERT_TRUE(p.Load("at 2 drag \"Pad 3\" 10 -20\nkey s\nat 3 drag Right Disk 1 2 0.5\nscreenshot out one.png", error))
      << error;
  ASSERT_EQ(p.actions().size(), 4u);
  EXPECT_EQ(p.actions()[0].node, "Pad 3");
  EXPECT_EQ(p.actions()[0].delta, (engine::Vec2{10, -20}));
  EXPECT_DOUBLE_EQ(p.actions()[1].time, 2) << "a line without a time has the one before";
  EXPECT_EQ(p.actions()[2].node, "Right Disk");
  EXPECT_DOUBLE_EQ(p.actions()[2].seconds, 0.5);
  EXPECT_EQ(p.actions()[3].path, "out one.png");
}

}  // namespace
