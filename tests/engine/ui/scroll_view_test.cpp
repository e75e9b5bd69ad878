/*
 * Checks a scrolling list together with its scroll bar, in both directions: dragging an entry
 * moves the content and updates the bar, and setting the bar's value moves the content. Build must
 * run first in each test, as it makes the scene and fills the fixture's pointers. Content bounds
 * are measured from the view's centre, so the 200 high view runs from -100 to 100, while pointer
 * and handle positions are in world units, where it runs from 260 to 460.
 */
#include "engine/ui/scroll_view.h"

#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/drag_scroll_view.h"
#include "engine/ui/grid.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/sprite.h"
#include "support/ui_world.h"

namespace {

using engine::Node;
using engine::Vec2;

// A 300 x 200 list at (640, 360) with `entries` entries 300 x 50 in a column; each entry is a
// button that drags the list.
class ScrollTest : public ::testing::Test {
 protected:
  testing_support::UiWorld world;
  engine::ScrollView* list = nullptr;
  engine::Grid* grid = nullptr;
  engine::ScrollBar* bar = nullptr;
  int clicks = 0;

  // A second call loads a new scene and points the fields at its objects; `clicks` carries on
  // counting.
  void Build(int entries) {
    world.Load([&] {
      Node& sv = Node::Create("RightPlaylist");
      sv.localPosition = {640, 360};
      list = &sv.AddComponent<engine::ScrollView>();
      list->viewSize = {300, 200};
      // Off, so that the position after a drag is exactly the distance dragged.
      list->momentum = false;
      Node& g = Node::Create("Grid", &sv);
      // An entry is 50 high, so its top edge is at 75 + 25 = 100, the upper edge of the view.
      g.localPosition = {0, 75};  // the first entry's centre at the view's top row
      grid = &g.AddComponent<engine::Grid>();
      grid->arrangement = engine::Grid::Arrangement::Vertical;
      grid->cellHeight = 50;
      for (int i = 0; i < entries; ++i) {
        Node& e = Node::Create("Entry" + std::to_string(i), &g);
        e.AddComponent<engine::Sprite>().SetSize(300, 50);
        e.AddComponent<engine::Button>().onClick.SubscribeForever([this] { ++clicks; });
        e.AddComponent<engine::DragScrollView>();
      }
      grid->Reposition();
      Node& b = Node::Create("ScrollBar");
      // The bar is a node of its own, not a child of the list, so it stays when the list is
      // destroyed.
      b.localPosition = {800, 360};
      b.AddComponent<engine::Sprite>().SetSize(20, 200);
      Node& handle = Node::Create("Handle", &b);
      auto& hs = handle.AddComponent<engine::Sprite>();
      hs.SetSize(20, 200);
      bar = &b.AddComponent<engine::ScrollBar>();
      bar->foreground = &hs;
      list->verticalScrollBar = bar;
    });
    world.Step();
  }
  float Top() { return list->ContentBounds()->yMax(); }
};

TEST_F(ScrollTest, DraggingAnEntryScrollsTheListWithinItsBounds) {
  Build(10);  // 500 high in a 200 view: 300 of scrolling
  EXPECT_FLOAT_EQ(Top(), 100);
  // y = 435 is the centre of the first entry, 360 + 75. Moving up by 120 lifts the content's top
  // from 100 to 220.
  world.DragFrom({640, 435}, {0, 120});
  EXPECT_FLOAT_EQ(Top(), 220);
  EXPECT_EQ(clicks, 0);  // a drag is not a click
  // Scrolled 120 of 300 gives 0.4; the bar's size is the visible share, 200 of 500, also 0.4.
  EXPECT_NEAR(bar->value(), 0.4f, 1e-4);
  EXPECT_NEAR(bar->barSize, 0.4f, 1e-4);
  world.DragFrom({640, 300}, {0, 1000});  // past the end: the last entry stops at the bottom
  EXPECT_FLOAT_EQ(list->ContentBounds()->y, -100);
  world.DragFrom({640, 300}, {0, -2000});  // back past the start
  EXPECT_FLOAT_EQ(Top(), 100);
  world.Tap(*Node::Find("Entry1"));
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollTest, ALongListKeepsAHandleOfTheMinimumSizeThatStillReachesBothEnds) {
  Build(400);  // 20,000 high in a 200 view: a handle of 1 % of the track
  bar->minBarSize = 0.25f;
  // `minBarSize` is a plain field, so the bar is updated by hand. The 1 % handle grows to 0.25 x
  // 200 = 50.
  list->UpdateScrollbars();
  const auto* handle = bar->foreground;
  EXPECT_NEAR(handle->WorldRect().height, 50, 0.5f);
  EXPECT_NEAR(handle->WorldRect().yMax(), 460, 0.5f) << "at the track's top";
  bar->SetValue(1);
  EXPECT_NEAR(handle->WorldRect().height, 50, 0.5f);
  EXPECT_NEAR(handle->WorldRect().y, 260, 0.5f) << "at the track's bottom";
  EXPECT_NEAR(list->ContentBounds()->y, -100, 0.5f) << "and the list at its end";
}

TEST_F(ScrollTest, ShortListsStayAtTheTopAndResetPositionReturnsThere) {
  Build(2);
  // Two entries are 100 high and fit in the view, so the drag has nothing to scroll.
  world.DragFrom({640, 435}, {0, 80});
  EXPECT_FLOAT_EQ(Top(), 100);
  // Eight entries are 400 high and leave 200 to scroll, so a drag of 150 is not cut short.
  Build(8);
  world.DragFrom({640, 435}, {0, 150});
  EXPECT_FLOAT_EQ(Top(), 250);
  list->ResetPosition();
  EXPECT_FLOAT_EQ(Top(), 100);
  EXPECT_FLOAT_EQ(bar->value(), 0);
}

TEST_F(ScrollTest, ScrollBarScrollsTheListAndMomentumGlidesOn) {
  Build(10);
  bar->SetValue(1);
  EXPECT_FLOAT_EQ(list->ContentBounds()->y, -100);
  bar->SetValue(0);
  list->momentum = true;
  world.DragFrom({640, 435}, {0, 60}, 3);
  const float afterRelease = Top();
  world.Step(10);
  EXPECT_GT(Top(), afterRelease);
  // Gliding must stop at the end of the list too: 100 + 300 of scrolling.
  EXPECT_LE(Top(), 400);
}

TEST_F(ScrollTest, ABarThatOutlivesItsListNoLongerScrollsIt) {
  Build(10);
  Node::Destroy(&list->node());
  world.Step();
  bar->SetValue(0.7f);  // the list's handler is gone with the list
  EXPECT_FLOAT_EQ(bar->value(), 0.7f);
}

}  // namespace
