/*
 * Runs small text scripts of taps, drags, keys and quits against a scene, and checks the parser on
 * its own. A script is loaded through the UI system, and its actions fall due as the test steps
 * the world. Clicks are counted by handlers on real buttons, so a scripted action has to take the
 * normal input path to be seen. An action that cannot be carried out marks the script as failed
 * and ends the run with status 2.
 */
#include "engine/input/script_player.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/ui/anchor.h"
#include "engine/ui/button.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_canvas.h"
#include "support/ui_world.h"

namespace {

using engine::Node;

// Both buttons are 80 by 80 and lie far apart, so a tap on one cannot count for the other. PlayBtn
// sits one level deeper, which lets scripts use a path as well as a bare name.
class ScriptTest : public ::testing::Test {
 protected:
  testing_support::UiWorld world;
  int playClicks = 0, decoyClicks = 0;

  void SetUp() override {
    engine::Button* play = nullptr;
    engine::Button* decoy = nullptr;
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

  // The assertion leaves only this helper: after a rejected script the test is marked as failed,
  // but its body goes on.
  void Play(const std::string& script) {
    std::string error;
    ASSERT_TRUE(world.ui().PlayScript(script, error)) << error;
  }
};

TEST_F(ScriptTest, ATapReachesTheNamedButtonAtItsTime) {
  Play("# the right deck's play button\nat 0.5 tap UI Root/RightDeck/PlayBtn\nat 1 tap Decoy\n");
  // Stops at 0.45 s, just before the first tap; the next steps reach 0.55 s and 1.15 s, each just
  // past one tap.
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
  // The script's own quit would give another status, so 2 shows that the missing node ended the
  // run. The tap on Decoy after it must not happen either.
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
    // The centres lie 200 apart at x 300, 500 and 700, so the 80-wide entries do not overlap and
    // each tap counts for one of them.
    entry.localPosition = {300.0f + 200 * i, 500};
    entry.AddComponent<engine::Sprite>().SetSize(80, 80);
    entry.AddComponent<engine::Button>().onClick.SubscribeForever([&clicks, i] { ++clicks[i]; });
  }
  Play(
      "at 0.1 tap \"Entry(Clone)\"#2\nat 0.2 tap UI Root/Entry(Clone)#3\nat 0.3 tap Entry(Clone)\nat 0.4 tap "
      "Entry(Clone)#4\n");
  // By 0.35 s the first three taps are done: number 2, number 3, and the name without a number,
  // which means the first. The fourth falls due at 0.4 s.
  world.StepSeconds(0.35);
  EXPECT_EQ(clicks[0], 1);
  EXPECT_EQ(clicks[1], 1);
  EXPECT_EQ(clicks[2], 1);
  EXPECT_FALSE(world.ui().script()->failed());
  world.StepSeconds(0.1);
  EXPECT_TRUE(world.ui().script()->failed()) << "there is no fourth";
  EXPECT_EQ(world.engine().ExitStatus(), 2);
}

// A scripted press reaches only what a finger could touch there: a node off the window, under an
// inactive parent or beneath another control stops the run with an error that names it and why.
struct Untouchable {
  const char* name;
  // A plain function pointer, so the lambdas in the cases can capture nothing and look up their
  // nodes by name.
  void (*hide)();
  const char* line;
  const char* error;
};

// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const Untouchable& u, std::ostream* os) { *os << u.name; }

// Takes the scene from ScriptTest and adds the parameter through the interface class, since a
// second full fixture base would bring in ::testing::Test twice.
class ScriptUntouchableTest : public ScriptTest, public ::testing::WithParamInterface<Untouchable> {};

TEST_P(ScriptUntouchableTest, APressStopsTheRunNamingTheNode) {
  GetParam().hide();
  std::vector<std::string> errors;
  auto logged =
      engine::Log::messageReceived.Subscribe([&](const std::string& text, const std::string&, engine::LogLevel level) {
        if (level == engine::LogLevel::Error) errors.push_back(text);
      });
  // The quit at 0.3 s lies beyond the 0.2 s stepped below, so the status can only come from the
  // failed press.
  Play(std::string(GetParam().line) + "\nat 0.3 quit\n");
  world.StepSeconds(0.2);
  EXPECT_TRUE(world.ui().script()->failed());
  EXPECT_EQ(world.engine().ExitStatus(), 2);
  // Exactly one error: a script that has stopped must not report the same press again in later
  // frames.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(GetParam().error), std::string::npos) << errors[0];
  EXPECT_FALSE(engine::Input::GetMouseButton(0)) << "nothing went down";
  EXPECT_EQ(playClicks + decoyClicks, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptUntouchableTest,
    ::testing::Values(
        Untouchable{"OffTheWindow",
                    [] {
                      Node::Find("Decoy")->localPosition = {-300, 200};
                    },
                    "at 0.1 tap Decoy",
                    "line 1: the node named 'Decoy' is not on screen (its centre -300, 200 is outside the window)"},
        Untouchable{"UnderAnInactiveParent", [] { Node::Find("UI Root/RightDeck")->SetActive(false); },
                    "at 0.1 press UI Root/RightDeck/PlayBtn",
                    "line 1: the node named 'UI Root/RightDeck/PlayBtn' is not on screen (it or a parent is inactive)"},
        Untouchable{"BeneathAnotherControl",
                    [] {
                      // Has the same centre as Decoy but is 200 wide against 80, so it hides Decoy
                      // completely; the depth puts it in front.
                      Node& cover = Node::Create("Cover", Node::Find("UI Root"));
                      cover.localPosition = {200, 200};
                      auto& art = cover.AddComponent<engine::Sprite>();
                      art.SetSize(200, 200);
                      art.depth = 5;
                      cover.AddComponent<engine::Button>();
                    },
                    "at 0.1 drag Decoy 0 50", "line 1: the node named 'Decoy' is covered by 'UI Root/Cover'"}),
    [](const ::testing::TestParamInfo<Untouchable>& info) { return std::string(info.param.name); });

// The label on a button takes the button's press, and a press in a gap a finger can touch hits
// nothing there: both are fine.
TEST_F(ScriptTest, APressOnAPartOfAControlReachesTheControl) {
  Node& label = Node::Create("Caption", Node::Find("UI Root/RightDeck/PlayBtn"));
  label.AddComponent<engine::Sprite>().SetSize(40, 20);
  Node::Create("Spot", Node::Find("UI Root")).localPosition = {600, 600};
  Play("at 0.1 tap Caption\nat 0.2 tap Spot\n");
  world.StepSeconds(0.3);
  EXPECT_FALSE(world.ui().script()->failed());
  // Two taps but one click: the one on Caption goes to its parent button, and the one on Spot
  // meets no control.
  EXPECT_EQ(playClicks, 1);
}

// Headless runs draw no frames unless a screenshot asks: the tap still aims where the control is
// now, after its anchor moved it, not where it was last drawn.
TEST(ScriptAim, ATapFindsAControlThatMovedSinceTheLastDrawnFrame) {
  auto options = testing_support::World::HeadlessOptions();
  options.drawHeadlessFrames = false;
  testing_support::UiWorld world(options);
  engine::Button* link = nullptr;
  world.Load([&] {
    Node& l = Node::Create("Link", &Node::Create("UI Root"));
    l.AddComponent<engine::Sprite>().SetSize(80, 80);
    auto& anchor = l.AddComponent<engine::Anchor>();
    anchor.right = {true, nullptr, 1, -20};
    anchor.top = {true, nullptr, 1, -20};
    link = &l.AddComponent<engine::Button>();
  });
  int clicks = 0;
  link->onClick.SubscribeForever([&] { ++clicks; });
  std::string error;
  ASSERT_TRUE(world.ui().PlayScript("at 0.1 tap Link\n", error)) << error;
  world.StepSeconds(0.2);
  EXPECT_FALSE(world.ui().script()->failed());
  EXPECT_EQ(clicks, 1);
  // The sprite is 80 wide and its right edge is held 20 inside the screen, so its centre is 60
  // from the edge. A tap at the place before anchoring would fail this.
  EXPECT_GT(engine::Input::PointerPosition().x, engine::UiCanvas::Size().x - 100);
}

TEST_F(ScriptTest, TwoTapsInOneFrameStopTheRun) {
  // The times differ, so the parser accepts them; the clash shows only while running, in the frame
  // from 0.5 s to about 0.517 s.
  Play("at 0.51 tap PlayBtn\nat 0.515 tap Decoy\n");  // one 1/60 s frame holds both times
  world.StepSeconds(0.6);
  EXPECT_TRUE(world.ui().script()->failed());
  EXPECT_EQ(world.engine().ExitStatus(), 2);
  EXPECT_EQ(decoyClicks, 0);
}

TEST_F(ScriptTest, DragKeysAndQuitGoThroughTheInputPath) {
  // The two key lines carry no time and so share the 0.1 s of the drag. The drag ends at 0.35 s.
  Play("at 0.1 drag Decoy 0 -150 0.25\nkeydown leftcommand\nkey s\nat 0.5 keyup leftcommand\nat 0.6 quit 3\n");
  world.StepSeconds(0.1);
  EXPECT_TRUE(engine::Input::GetKey(engine::Key::LeftCommand));
  EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::S));
  // "key" is a press and a release: down in one frame, up in the next. The drag still holds the
  // mouse button at this point.
  world.Step();
  EXPECT_TRUE(engine::Input::GetKeyUp(engine::Key::S));
  EXPECT_TRUE(engine::Input::GetMouseButton(0));
  world.StepSeconds(0.4);
  EXPECT_FALSE(engine::Input::GetMouseButton(0));
  // Decoy's centre (200, 200) moved by (0, -150).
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
      {"at 2 tap A\n\nat 1.5 tap B", "line 3: times must not go backwards: 1.5 s is before the 2 s of line 1"},
      {"tap \"A\\\"", "line 1: a double quote is not closed"},
  };
  for (const Case& c : cases) {
    engine::ScriptPlayer p;
    std::string error;
    EXPECT_FALSE(p.Load(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  engine::ScriptPlayer p;
  std::string error;
  // Names and paths may hold spaces without quotes: the numbers at the end of "Right Disk 1 2 0.5"
  // are read as offset and duration, and what comes before them is the name.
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

// In double quotes a name is taken as written, '#' included, with a backslash before '"', '\'
// or '#'; only a "#N" after the closing quote (or in an unquoted name) is a node number.
TEST(ScriptParse, QuotedNamesKeepTheirHashAndEscapes) {
  struct Case {
    const char* line;
    const char* node;
    int index;
  };
  // A backslash before another character stays as it is, as in "back\slash". Two quoted parts are
  // joined with a space, so "Knob" "2" names "Knob 2", and an index that is not given is 1.
  const Case cases[] = {
      {R"(tap "Set#2")", "Set#2", 1},
      {R"(tap "Set#2"#3)", "Set#2", 3},
      {R"(tap Set#2)", "Set", 2},
      {R"(tap "Say \"hi\"")", R"(Say "hi")", 1},
      {R"(tap "C:\\dir \# 1")", R"(C:\dir # 1)", 1},
      {R"(tap "back\slash")", R"(back\slash)", 1},
      {R"(tap "UI Root/Set#2")", "UI Root/Set#2", 1},
      {R"(drag "Knob#1" 0 40)", "Knob#1", 1},
      {R"(drag "Pad 2"#2 0 40)", "Pad 2", 2},
      {R"(drag "Knob" "2" 0 40)", "Knob 2", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    engine::ScriptPlayer p;
    std::string error;
    // Has to stop the test on failure, because the next lines read the first action.
    ASSERT_TRUE(p.Load(c.line, error)) << error;
    EXPECT_EQ(p.actions()[0].node, c.node);
    EXPECT_EQ(p.actions()[0].index, c.index);
  }
}

}  // namespace
