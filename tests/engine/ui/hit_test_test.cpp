/*
 * Asks the UI tree which collider lies on top at given points, and compares the name of its node.
 * Scenes are built inside Load from boxes with known centres and sizes, so each probe can be
 * worked out by hand. The cases cover draw order, transformed shapes, areas taken out of play by
 * state or clipping, and areas scaled to zero.
 */
#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/ui/box_collider.h"
#include "engine/ui/circle_collider.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_tree.h"
#include "support/ui_world.h"

namespace {

using engine::Node;
using engine::UiTree;
using engine::Vec2;

Node& Box(const std::string& name, Vec2 at, Vec2 size, int depth, Node* parent = nullptr) {
  Node& n = Node::Create(name, parent);
  n.localPosition = at;
  auto& s = n.AddComponent<engine::Sprite>();
  s.SetSize(size.x, size.y);
  s.depth = depth;
  // The collider gets no size here; the probes count on it covering the sprite.
  n.AddComponent<engine::BoxCollider>();
  return n;
}

const char* HitName(Vec2 p) {
  auto* c = UiTree::HitTest(p);
  // The pointer belongs to the node's name, so use it before the node is renamed or destroyed. A
  // miss gives an empty string.
  return c ? c->node().name.c_str() : "";
}

TEST(HitTest, DepthThenHierarchyDecidesWhichAreaIsOnTop) {
  testing_support::World world;
  world.Load([] {
    Box("Back", {100, 100}, {200, 200}, 5);
    Box("Front", {150, 100}, {100, 100}, 2);  // later in the hierarchy but lower depth
    Node& parent = Box("Parent", {400, 100}, {100, 100}, 0);
    Box("Child", {0, 0}, {50, 50}, 0, &parent);  // same depth: the child is drawn later
  });
  // Both boxes cover this point, and depth 5 beats depth 2.
  EXPECT_STREQ(HitName({150, 100}), "Back");
  EXPECT_STREQ(HitName({400, 100}), "Child");
  // Child spans x 375 to 425 and Parent 350 to 450, so only Parent is left at 440.
  EXPECT_STREQ(HitName({440, 100}), "Parent");
  EXPECT_STREQ(HitName({700, 100}), "");
}

TEST(HitTest, CircleAreasScaleAndRotateWithTheirNode) {
  testing_support::World world;
  Node* disk = nullptr;
  world.Load([&] {
    disk = &Node::Create("Disk");
    disk->localPosition = {300, 300};
    disk->localScale = {2, 2};
    disk->AddComponent<engine::CircleCollider>().radius = 50;
    Node& bar = Node::Create("Bar");
    bar.localPosition = {800, 300};
    bar.localRotation = 90;
    bar.AddComponent<engine::BoxCollider>().size = {200, 20};
  });
  // Radius 50 at scale 2 reaches 100, so a point 95 away is inside.
  EXPECT_STREQ(HitName({300 + 95, 300}), "Disk");
  // The distance is about 106, from 75 along both axes.
  EXPECT_STREQ(HitName({300 + 75, 300 + 75}), "");  // outside the circle, inside its square
  EXPECT_STREQ(HitName({800, 380}), "Bar");         // turned upright
  // The turned bar spans x 790 to 810; without the rotation it would reach from 700 to 900 and be
  // hit.
  EXPECT_STREQ(HitName({880, 300}), "");
}

TEST(HitTest, DisabledInactiveAndClippedAreasAreNotHit) {
  testing_support::World world;
  Node *top = nullptr, *hidden = nullptr;
  world.Load([&] {
    Box("Below", {100, 100}, {100, 100}, 0);
    top = &Box("Top", {100, 100}, {100, 100}, 1);
    hidden = &Box("Hidden", {100, 100}, {100, 100}, 2);
    Node& list = Node::Create("List");
    list.localPosition = {500, 500};
    list.AddComponent<engine::ScrollView>().viewSize = {100, 100};
    Box("Entry", {0, 40}, {100, 40}, 3, &list);  // its top quarter above the view
  });
  hidden->SetActive(false);
  EXPECT_STREQ(HitName({100, 100}), "Top");
  top->GetComponent<engine::BoxCollider>()->SetEnabled(false);
  EXPECT_STREQ(HitName({100, 100}), "Below");
  // Entry covers y 520 to 560 and the view 450 to 550, so 545 lies in both but 555 only in Entry.
  EXPECT_STREQ(HitName({500, 545}), "Entry");  // inside the view
  EXPECT_STREQ(HitName({500, 555}), "");       // clipped away
}

// A pop-up scaled to nothing (closed) covers no point, not even the one it shrank onto.
TEST(HitTest, AnAreaScaledToNothingIsNotHit) {
  testing_support::World world;
  Node* column = nullptr;
  world.Load([&] {
    Box("Below", {300, 300}, {400, 400}, 0);
    column = &Node::Create("Column");
    column->localPosition = {300, 300};
    Box("Link", {0, 50}, {100, 100}, 1, column);
  });
  EXPECT_STREQ(HitName({300, 350}), "Link");
  column->localScale = {0, 0};
  EXPECT_STREQ(HitName({300, 300}), "Below");
  // This is the corner of Below, which spans 100 to 500 both ways, so edges count as inside.
  EXPECT_STREQ(HitName({500, 100}), "Below");
  // One zero axis is enough: Link becomes a flat line through the probed point and still must not
  // be hit.
  column->localScale = {1, 0};
  EXPECT_STREQ(HitName({300, 300}), "Below");
}

}  // namespace
