// Panel buttons: each slides its own panel and closes the four buttons it is linked to when any
// of them is open; closer slides out every open panel; the add-track buttons open the browser
// for their deck and add the picked file's entry to their deck's playlist.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/closer.h"
#include "console/other_button_control.h"
#include "engine/core/node.h"
#include "engine/ui/label.h"
#include "engine/ui/tween_position.h"
#include "support/console_fixture.h"
#include "support/world.h"

namespace {

using console::OtherButtonControl;
using engine::Node;

class PanelButtonsTest : public ::testing::Test {
 protected:
  // Seven buttons, each with its panel; the links are set by each test.
  PanelButtonsTest() {
    world.Load([this] {
      for (const char* name : {"RightPlaylistBtn", "RightEffectsBtn", "LeftPlaylistBtn", "LeftEffectsBtn", "Pads1Btn",
                               "Pads2Btn", "Pads3Btn"}) {
        Node& panel = Node::Create(std::string(name) + "Panel");
        auto& slide = panel.AddComponent<engine::TweenPosition>();
        slide.from = {0, 0};
        slide.to = {100, 0};
        slide.duration = 0.1f;
        auto& button = Node::Create(name).AddComponent<OtherButtonControl>();
        button.obj1 = &panel;
        buttons[name] = &button;
      }
      Node& closeAll = Node::Create("Closer");
      closerButton = &closeAll.AddComponent<console::closer>();
      for (auto& [name, button] : buttons) closerButton->objs.push_back(&button->node());
    });
  }

  Node* N(const char* name) { return &buttons.at(name)->node(); }
  void Link(const char* name, std::vector<const char*> others) {
    Node** links[] = {&buttons.at(name)->obj2, &buttons.at(name)->obj3, &buttons.at(name)->obj4,
                      &buttons.at(name)->obj5, &buttons.at(name)->obj6, &buttons.at(name)->obj7};
    for (size_t i = 0; i < others.size(); ++i) *links[i] = others[i] ? N(others[i]) : nullptr;
  }
  void Click(const char* name) {
    buttons.at(name)->Click();
    world.StepSeconds(0.2);
  }
  // Open buttons, and their panels where their slide has taken them.
  std::vector<std::string> Open() {
    std::vector<std::string> open;
    for (auto& [name, button] : buttons) {
      const float x = button->obj1->localPosition.x;
      EXPECT_EQ(x, button->state ? 100 : 0) << name;
      if (button->state) open.push_back(name);
    }
    return open;
  }

  testing_support::World world;
  std::map<std::string, OtherButtonControl*> buttons;
  console::closer* closerButton = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(PanelButtonsTest, DeckPanelButtonClosesItsFourLinkedButtons) {
  Link("RightEffectsBtn", {"RightPlaylistBtn", "LeftPlaylistBtn", "LeftEffectsBtn", "Pads1Btn"});
  Click("LeftPlaylistBtn");
  Click("Pads2Btn");
  EXPECT_EQ(Open(), (Names{"LeftPlaylistBtn", "Pads2Btn"}));
  // The left playlist slides out as the right effects slide in; an unlinked panel stays.
  Click("RightEffectsBtn");
  EXPECT_EQ(Open(), (Names{"Pads2Btn", "RightEffectsBtn"}));
  // A second click closes the button's own panel; none of its four being open, nothing else moves.
  Click("RightEffectsBtn");
  EXPECT_EQ(Open(), (Names{"Pads2Btn"}));
  // The four are closed after the button's own slide, whichever way that went.
  Click("Pads1Btn");
  Click("RightEffectsBtn");
  EXPECT_EQ(Open(), (Names{"Pads2Btn", "RightEffectsBtn"}));
}

TEST_F(PanelButtonsTest, PadButtonClosesObj6Obj7Obj4AndObj5) {
  // obj2 and obj3 of a pad button close nothing.
  Link("Pads1Btn", {"LeftPlaylistBtn", "RightPlaylistBtn", "LeftEffectsBtn", nullptr, "Pads2Btn", "Pads3Btn"});
  for (const char* open : {"LeftPlaylistBtn", "RightPlaylistBtn", "Pads3Btn"}) Click(open);
  Click("Pads1Btn");
  EXPECT_EQ(Open(), (Names{"LeftPlaylistBtn", "Pads1Btn", "RightPlaylistBtn"}));
  Click("Pads1Btn");
  Click("LeftEffectsBtn");
  Click("Pads1Btn");
  EXPECT_EQ(Open(), (Names{"LeftPlaylistBtn", "Pads1Btn", "RightPlaylistBtn"}));
}

TEST_F(PanelButtonsTest, CloserSlidesOutOnlyTheOpenPanels) {
  Click("LeftEffectsBtn");
  Click("Pads3Btn");
  EXPECT_EQ(Open(), (Names{"LeftEffectsBtn", "Pads3Btn"}));
  closerButton->OnClick();
  world.StepSeconds(0.2);
  EXPECT_EQ(Open(), Names{});
}

TEST(AddTrackButtonTest, OpensTheBrowserForItsDeckAndAddsThePickedFile) {
  testing_support::ConsoleWorld world;
  world.Build();
  Node& uiRoot = world.pack->node();
  auto make = [&](const char* name, Node* playlist) -> OtherButtonControl& {
    auto& button = Node::Create(name, &uiRoot).AddComponent<OtherButtonControl>();
    button.obj1 = playlist;
    button.obj2 = &uiRoot;
    return button;
  };
  OtherButtonControl& right = make("RightAddTrackBtn", world.right.playlistPanel);
  OtherButtonControl& left = make("LeftAddTrackBtn", world.left.playlistPanel);
  world.pack->RightAddTrackBtn = &right;
  world.pack->LeftAddTrackBtn = &left;
  const size_t rightSongs = world.right.Entries().size();
  const size_t leftSongs = world.left.Entries().size();

  left.Click();
  EXPECT_EQ(world.pack->namePressedBtn, "LeftAddTrackBtn");
  right.Click();
  EXPECT_EQ(world.pack->namePressedBtn, "RightAddTrackBtn");
  EXPECT_FALSE(right.state) << "an add-track button has no panel of its own";
  // Without a browser template the library says so; the pick is driven by hand here.
  bool warned = false;
  for (const std::string& line : world.Warnings())
    warned = warned || line.find("browser template") != std::string::npos;
  EXPECT_TRUE(warned);

  world.pack->AddLoadedFile(world.WriteWav("first.wav", 0.1));
  world.pack->namePressedBtn = "LeftAddTrackBtn";
  world.pack->AddLoadedFile(world.WriteWav("second.wav", 0.1));
  world.Step();
  EXPECT_EQ(world.main->loadNum, 32);
  const auto rightEntries = world.right.Entries();
  const auto leftEntries = world.left.Entries();
  ASSERT_EQ(rightEntries.size(), rightSongs + 1);
  ASSERT_EQ(leftEntries.size(), leftSongs + 1);
  EXPECT_EQ(rightEntries.back()->numTrack, 30);
  EXPECT_EQ(leftEntries.back()->numTrack, 31);
  EXPECT_EQ(leftEntries.back()->GetComponentInChildren<engine::Label>(true)->text, "second.wav");
}

}  // namespace
