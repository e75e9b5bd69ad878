/*
 * Checks where grids and anchors place their nodes, and that the UI tree notices changes made
 * between passes. Scenes are built inside Load; a test then runs a whole frame with Step, or calls
 * ApplyLayout to run the layout pass alone, before comparing positions and rectangles. Rectangles
 * are written as left, bottom, width and height, with y growing upwards. The canvas size is static
 * state, which is why some tests reset it around their own work.
 */
#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/ui/anchor.h"
#include "engine/ui/grid.h"
#include "engine/ui/panel.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_tree.h"
#include "support/ui_world.h"

namespace {

using engine::Node;
using engine::Vec2;

struct GridCase {
  engine::Grid::Arrangement arrangement;
  // With 0 the cells stay on a single line however many there are.
  int maxPerLine;
  Vec2 third;  // position of the third visible child
};

class GridPositions : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridPositions, CellsFollowArrangementAndSkipHiddenOrDestroyedChildren) {
  testing_support::World world;
  engine::Grid* grid = nullptr;
  Node *hidden = nullptr, *dying = nullptr, *last = nullptr;
  world.Load([&] {
    Node& g = Node::Create("Grid");
    grid = &g.AddComponent<engine::Grid>();
    grid->arrangement = GetParam().arrangement;
    grid->maxPerLine = GetParam().maxPerLine;
    grid->cellWidth = 100;
    grid->cellHeight = 40;
    Node::Create("a", &g);
    // The hidden and the dying node sit between the visible ones, so a grid that counted either
    // would push "c" out of third place.
    hidden = &Node::Create("hidden", &g);
    Node::Create("b", &g);
    dying = &Node::Create("dying", &g);
    last = &Node::Create("c", &g);
  });
  hidden->SetActive(false);
  // No frame runs before Reposition, so the grid has to skip a node already marked for
  // destruction.
  Node::Destroy(dying);
  grid->Reposition();
  EXPECT_EQ(last->localPosition, GetParam().third);
}

// Cells are 100 x 40 and "c" has index 2. On one line that is 2 x 40 down or 2 x 100 across. With
// two per line it opens the second line: one row down when horizontal, one column across when
// vertical.
INSTANTIATE_TEST_SUITE_P(Grid, GridPositions,
                         ::testing::Values(GridCase{engine::Grid::Arrangement::Vertical, 0, {0, -80}},
                                           GridCase{engine::Grid::Arrangement::Horizontal, 0, {200, 0}},
                                           GridCase{engine::Grid::Arrangement::Horizontal, 2, {0, -40}},
                                           GridCase{engine::Grid::Arrangement::Vertical, 2, {100, 0}}));

TEST(Grid, RepositionNowLaysOutAtTheNextFrame) {
  testing_support::World world;
  engine::Grid* grid = nullptr;
  Node* second = nullptr;
  world.Load([&] {
    Node& g = Node::Create("Grid");
    grid = &g.AddComponent<engine::Grid>();
    grid->arrangement = engine::Grid::Arrangement::Vertical;
    grid->cellHeight = 90;
    Node::Create("a", &g);
    second = &Node::Create("b", &g);
  });
  grid->repositionNow = true;
  // Setting the flag moves nothing by itself; the next frame does the work.
  EXPECT_EQ(second->localPosition, (Vec2{0, 0}));
  world.Step();
  EXPECT_EQ(second->localPosition, (Vec2{0, -90}));
}

TEST(Anchor, EdgesFollowTheUiRootAndOtherWidgetsAfterAResize) {
  testing_support::UiWorld world;
  engine::Sprite *background = nullptr, *bar = nullptr, *badge = nullptr;
  world.Load([&] {
    Node& root = Node::Create("UI Root");
    root.AddComponent<engine::UiRoot>();
    Node& bg = Node::Create("MainBackground", &root);
    background = &bg.AddComponent<engine::Sprite>();
    bg.AddComponent<engine::Anchor>().Stretch();
    // A bar along the bottom: the full width minus 10 pixels each side, 20 % of the height.
    Node& b = Node::Create("Bar", &root);
    bar = &b.AddComponent<engine::Sprite>();
    auto& a = b.AddComponent<engine::Anchor>();
    // An edge takes an on/off flag, the node to measure from, a fraction across that node and an
    // offset in pixels. A null node stands for the whole UI area. Here the left edge lies at 0 x
    // 1280 + 10.
    a.left = {true, nullptr, 0, 10};
    a.right = {true, nullptr, 1, -10};
    a.bottom = {true, nullptr, 0, 0};
    a.top = {true, nullptr, 0.2f, 0};
    // A badge 50 x 50 held by its right edge to the bar's right edge, keeping its size.
    Node& g = Node::Create("Badge", &root);
    badge = &g.AddComponent<engine::Sprite>();
    badge->SetSize(50, 50);
    auto& ga = g.AddComponent<engine::Anchor>();
    // Only two edges are held, so the width and height stay at 50. The bottom edge uses fraction 1
    // of the bar, which is the bar's top.
    ga.right = {true, &b, 1, 0};
    ga.bottom = {true, &b, 1, 0};
  });
  world.Step();
  EXPECT_EQ(background->WorldRect(), (engine::Rect{0, 0, 1280, 720}));
  // The width is 1280 - 10 - 10 = 1260 and the height 0.2 x 720 = 144.
  EXPECT_EQ(bar->WorldRect(), (engine::Rect{10, 0, 1260, 144}));
  // The bar's right edge is at 1270, and 1270 - 50 = 1220.
  EXPECT_EQ(badge->WorldRect(), (engine::Rect{1220, 144, 50, 50}));

  // A wider window: the design height stays 720 UI pixels and the root grows sideways.
  world.ui().ResizeWindow(1920, 720);
  world.Step();
  EXPECT_FLOAT_EQ(engine::UiCanvas::Size().x, 1920);
  EXPECT_EQ(background->WorldRect(), (engine::Rect{0, 0, 1920, 720}));
  EXPECT_EQ(bar->WorldRect(), (engine::Rect{10, 0, 1900, 144}));
  // The bar now ends at 1910, so the badge moves to 1860. It is placed from the bar's new
  // rectangle, not from the one of the frame before.
  EXPECT_EQ(badge->WorldRect(), (engine::Rect{1860, 144, 50, 50}));

  // Half the size: the scale halves and the layout is the same in UI pixels.
  world.ui().ResizeWindow(640, 360);
  world.Step();
  // 360 / 720 gives 0.5, and 640 / 0.5 gives back the 1280 UI pixels of width.
  EXPECT_FLOAT_EQ(engine::UiCanvas::Scale(), 0.5f);
  EXPECT_EQ(background->WorldRect(), (engine::Rect{0, 0, 1280, 720}));
}

TEST(Anchor, AKeptAspectGivesTheHeightFromTheAnchoredWidth) {
  testing_support::World world;
  // Clears any window size an earlier test left in the static canvas.
  engine::UiCanvas::Reset();
  engine::Sprite* column = nullptr;
  world.Load([&] {
    Node& toggle = Node::Create("Toggle");
    toggle.localPosition = {600, 400};
    toggle.AddComponent<engine::Sprite>().SetSize(100, 40);
    Node& c = Node::Create("Column", &toggle);
    column = &c.AddComponent<engine::Sprite>();
    column->pivot = {0.5f, 1};
    column->aspectMode = engine::AspectMode::BasedOnWidth;
    column->aspectRatio = 0.2f;
    auto& a = c.AddComponent<engine::Anchor>();
    a.left = {true, &toggle, 0.25f, 0};
    a.right = {true, &toggle, 0.75f, 0};
    a.top = {true, &toggle, 0, 0};  // hangs below the toggle
  });
  engine::UiTree::ApplyLayout();
  // The toggle spans x 550 to 650 and y 380 to 420. The anchored sides fall at 575 and 625, so the
  // width is 50 and the height 50 / 0.2 = 250. The top hangs from the toggle's lower edge at 380,
  // which puts the bottom at 130.
  EXPECT_EQ(column->WorldRect(), (engine::Rect{575, 130, 50, 250}));
}

TEST(Anchor, OnResizeModeLeavesLaterMovesAloneUntilTheNextResize) {
  testing_support::World world;
  engine::UiCanvas::Reset();
  engine::Sprite* s = nullptr;
  world.Load([&] {
    Node& n = Node::Create("Backdrop");
    s = &n.AddComponent<engine::Sprite>();
    auto& a = n.AddComponent<engine::Anchor>();
    a.Stretch();
    a.updateMode = engine::Anchor::UpdateMode::OnResize;
  });
  engine::UiTree::ApplyLayout();
  // Moves the node off its anchored place; a layout pass without a resize must not pull it back.
  s->node().localPosition = {5, 5};
  engine::UiTree::ApplyLayout();
  EXPECT_EQ(s->node().localPosition, (Vec2{5, 5}));
  engine::UiCanvas::SetWindowSize(1280, 800);
  engine::UiTree::ApplyLayout();
  // This scene has no UiRoot, and the rectangle takes the window's height of 800 as it is.
  EXPECT_EQ(s->WorldRect(), (engine::Rect{0, 0, 1280, 800}));
  engine::UiCanvas::Reset();
}

// The layout and draw passes keep the tree's shape between frames; every change of shape shows in
// the very next pass, and values (a panel's alpha) are read afresh each time.
TEST(UiTree, KeptShapeFollowsEveryChangeOfTheTree) {
  testing_support::UiWorld world;
  Node *box = nullptr, *fade = nullptr, *inner = nullptr, *root = nullptr;
  engine::Panel* panel = nullptr;
  world.Load([&] {
    root = &Node::Create("UI Root");
    root->AddComponent<engine::UiRoot>();
    box = &Node::Create("Box", root);
    box->AddComponent<engine::Sprite>().SetSize(10, 10);
    fade = &Node::Create("Fade", root);
    panel = &fade->AddComponent<engine::Panel>();
    inner = &Node::Create("Inner", fade);
    inner->AddComponent<engine::Sprite>().SetSize(10, 10);
  });
  // Lets the tree settle over two frames, so that the changes below meet a shape that is already
  // kept.
  world.Step(2);
  // The alpha each named node's widget is drawn with; -1 when it is not drawn.
  auto drawn = [](const char* name) {
    std::vector<engine::UiDrawItem> items;
    engine::UiTree::CollectDrawItems(items);
    for (const auto& item : items)
      if (item.widget->node().name == name) return item.alpha;
    return -1.f;
  };
  ASSERT_EQ(drawn("Inner"), 1);

  Node& late = Node::Create("Late", root);
  late.AddComponent<engine::Sprite>();
  late.AddComponent<engine::Anchor>().Stretch();
  // Called directly, with no Step, so the new node must be found by this very pass.
  engine::UiTree::ApplyLayout();
  EXPECT_EQ(drawn("Late"), 1) << "a new node";
  EXPECT_EQ(late.GetComponent<engine::Sprite>()->WorldRect(), (engine::Rect{0, 0, 1280, 720})) << "laid out";

  box->AddComponent<engine::Anchor>().SetRelative(nullptr, 0, 0, 0.5f, 0.5f);
  engine::UiTree::ApplyLayout();
  // Half of 1280 x 720, measured from the lower left corner.
  EXPECT_EQ(box->GetComponent<engine::Sprite>()->WorldRect(), (engine::Rect{0, 0, 640, 360})) << "a new component";

  fade->SetActive(false);
  // No layout pass runs between hiding and collecting, so the draw pass has to notice the change
  // itself.
  EXPECT_EQ(drawn("Inner"), -1) << "a hidden parent";
  fade->SetActive(true);
  panel->alpha = 0.5f;
  EXPECT_FLOAT_EQ(drawn("Inner"), 0.5f) << "shown again, under the panel's new alpha";
  // The panel's 0.5 applied only through the parent chain, so the alpha goes back to 1.
  inner->SetParent(root);
  EXPECT_EQ(drawn("Inner"), 1) << "moved out from under the panel";
  Node::Destroy(box);
  EXPECT_EQ(drawn("Box"), -1) << "destroyed, before the end of the frame";
}

}  // namespace
