// Pad and effects panels sized and placed from the background, and the row of pads built on a
// pad panel's first layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/pad.h"
#include "console/pad_creator.h"
#include "console/panel_settings.h"
#include "console/sound_pack.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/node.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween_position.h"
#include "engine/ui/ui_canvas.h"
#include "support/ui_world.h"
#include "support/world.h"

namespace {

using engine::Node;
using engine::Vec2;

engine::NodeTemplate PadTemplate() {
  return {"Pad", [](Node& pad) {
            pad.AddComponent<engine::Sprite>().spriteName = "Pad";
            pad.AddComponent<engine::BoxCollider>();
            pad.AddComponent<engine::AudioVoice>();
            pad.AddComponent<console::Pad>();
            auto& name = Node::Create("Name", &pad).AddComponent<engine::Label>();
            name.fontSize = 12;
            name.SetSize(104, 34);
          }};
}

class PanelLayoutTest : public ::testing::Test {
 protected:
  // "UI Root" with the library (30 pad samples) and a 1280 x 720 background, and one panel.
  // `names` replace the first samples' names.
  Node& Build(const std::string& panelName, int numPads = 0, const std::vector<std::string>& names = {}) {
    Node* panel = nullptr;
    world.Load([&] {
      Node& root = Node::Create("UI Root");
      auto& pack = root.AddComponent<console::SoundPack>();
      for (int i = 0; i < 30; ++i)
        pack.padSounds.push_back(engine::SoundClip::Create(
            i < static_cast<int>(names.size()) ? names[i] : "Sample " + std::to_string(i), 800, 2, 8000));
      Node::Create("MainBackground", &root).AddComponent<engine::Sprite>().SetSize(1280, 720);
      panel = &Node::Create(panelName, &root);
      panel->AddComponent<engine::Sprite>();
      if (numPads >= 0) {
        auto& creator = panel->AddComponent<console::PadCreator>();
        creator.padTemplate = PadTemplate();
        creator.numPads = numPads;
      }
      panel->AddComponent<console::PanelSettings>();
    });
    pack = Node::Find("UI Root")->GetComponent<console::SoundPack>();
    return *panel;
  }

  testing_support::TempArtwork data;  // no sound packs: the library's presets stay empty
  testing_support::World world;
  console::SoundPack* pack = nullptr;
};

TEST_F(PanelLayoutTest, PanelsTakeTheirSizeAndSlideFromOutsideTheScreen) {
  struct Row {
    const char* name;
    Vec2 size, closed, open;
  };
  const Row rows[] = {{"Pads1", {1152, 144}, {0, -432}, {0, -288}},
                      {"Pads3", {1152, 144}, {0, -432}, {0, -288}},
                      {"RightEffects", {426, 540}, {858, 0}, {427, 0}},
                      {"LeftEffects", {426, 540}, {-858, 0}, {-427, 0}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Node& panel = Build(row.name, -1);
    auto* sprite = panel.GetComponent<engine::Sprite>();
    EXPECT_EQ(sprite->width, row.size.x);
    EXPECT_EQ(sprite->height, row.size.y);
    EXPECT_EQ(panel.localPosition, row.closed);
    auto* slide = panel.GetComponent<engine::TweenPosition>();
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->from, row.closed);
    EXPECT_EQ(slide->to, row.open);
  }
}

// On a 4:3 window the screen reaches below the background and on a 21:9 one beside it: a closed
// panel waits outside the screen, not merely outside the background.
TEST_F(PanelLayoutTest, ClosedPanelsStayOutsideScreensOfEveryShape) {
  struct ResetCanvas {
    ~ResetCanvas() { engine::UiCanvas::Reset(); }
  } reset;
  struct Shape {
    int width, height;
    const char* panel;
    Vec2 closed;
  };
  const Shape shapes[] = {{800, 600, "Pads2", {0, -480 - 72}},
                          {1024, 768, "Pads1", {0, -480 - 72}},
                          {2560, 1080, "RightEffects", {853 + 213 + 5, 0}},
                          {2560, 1080, "LeftEffects", {-853 - 213 - 5, 0}}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.panel + std::string(" at ") + std::to_string(shape.width));
    engine::UiCanvas::SetWindowSize(shape.width, shape.height);
    Node& panel = Build(shape.panel, -1);
    EXPECT_EQ(panel.localPosition, shape.closed);
    EXPECT_EQ(panel.GetComponent<engine::TweenPosition>()->from, shape.closed);
  }
  engine::UiCanvas::SetWindowSize(1280, 720);  // the window changes shape during the run
  EXPECT_EQ(Node::Find("LeftEffects")->localPosition, (Vec2{-858, 0}));
}

TEST_F(PanelLayoutTest, FirstLayoutBuildsTenPadsWithTheirOwnSamples) {
  Node& panel = Build("Pads2", 10);
  world.StepSeconds(0.7);  // past the second layout, which builds nothing more
  ASSERT_EQ(panel.childCount(), 10u);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    Node& pad = *panel.Child(i);
    EXPECT_EQ(pad.name, "Pad(Clone)");
    auto* sprite = pad.GetComponent<engine::Sprite>();
    EXPECT_EQ(sprite->width, 115);
    EXPECT_EQ(sprite->height, 96);
    EXPECT_EQ(pad.localPosition, (Vec2{-504.0f + 115 * i, 0}));
    EXPECT_EQ(pad.GetComponent<console::Pad>()->padNum, 10 + i);
    EXPECT_EQ(pad.GetComponent<engine::AudioVoice>()->clip(), pack->padSounds[10 + i]);
    EXPECT_EQ(pad.GetComponentInChildren<engine::Label>()->text, pack->padSounds[10 + i]->name());
  }
  EXPECT_EQ(panel.Child(9)->localPosition.x, 531);
}

// A long name keeps the label's size: it wraps onto a second line and is cut there, where one line
// would have shrunk to a few pixels.
TEST_F(PanelLayoutTest, LongPadNamesWrapAndAreCutInsteadOfShrinking) {
  if (engine::FontCache::MeasureText("x", 12).x <= 0) GTEST_SKIP() << "no interface font";
  const std::string longName = "Deep Rolling Bassline With A Very Long Tail 04";
  Node& panel = Build("Pads1", 0, {longName, "Kick 04"});
  auto* first = panel.Child(0)->GetComponentInChildren<engine::Label>();
  const size_t newline = first->text.find('\n');
  ASSERT_NE(newline, std::string::npos) << first->text;
  EXPECT_EQ(longName.rfind(first->text.substr(0, newline), 0), 0u) << "the name's start, on whole words";
  EXPECT_EQ(first->text.find('\n', newline + 1), std::string::npos) << "two lines at most";
  EXPECT_LE(first->PrintedSize().x, first->width) << "fits at its own size";
  EXPECT_LE(first->PrintedSize().y, first->height);
  EXPECT_EQ(panel.Child(1)->GetComponentInChildren<engine::Label>()->text, "Kick 04");
}

TEST_F(PanelLayoutTest, PanelOpenedBeforeTheSecondLayoutStaysOpen) {
  Node& panel = Build("LeftEffects", -1);
  auto* slide = panel.GetComponent<engine::TweenPosition>();
  slide->duration = 0.2f;
  slide->PlayForward();
  world.StepSeconds(0.7);
  EXPECT_EQ(panel.localPosition, (Vec2{-427, 0}));
}

}  // namespace
