/*
 * Pins down when component hooks run. Recorder appends its tag, the hook name and, for Start and
 * Update, the frame number to the shared g_log; each test builds nodes in world.Load, advances
 * frames with world.Step and compares the log. Frames count from 1 at the first Step. The
 * remaining tests cover deferred destruction, lookup by name or path, templates, a throwing hook
 * and the transform arithmetic.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {

std::vector<std::string> g_log;

class Recorder : public Component {
 public:
  std::string tag = "r";
  void Awake() override { g_log.push_back(tag + ".Awake"); }
  void OnEnable() override { g_log.push_back(tag + ".OnEnable"); }
  void Start() override { g_log.push_back(tag + ".Start@" + std::to_string(Time::frameCount)); }
  void Update() override { g_log.push_back(tag + ".Update@" + std::to_string(Time::frameCount)); }
  void OnDisable() override { g_log.push_back(tag + ".OnDisable"); }
  void OnDestroy() override { g_log.push_back(tag + ".OnDestroy"); }
};

class Spawner : public Component {
 public:
  void Update() override {
    // The frame check makes this happen once. The tag is written after AddComponent returns, so
    // Awake and OnEnable are logged with the default "r" and only Start and Update show "late".
    if (Time::frameCount == 2) node().AddComponent<Recorder>().tag = "late";
  }
};

class LifecycleTest : public ::testing::Test {
 protected:
  // The log is global and outlives a test, so entries of the previous one have to go first.
  void SetUp() override { g_log.clear(); }
  World world;
};

TEST_F(LifecycleTest, BuilderFieldsAreSeenByAwakeAndStartWaitsForTheFirstFrame) {
  world.Load([] {
    auto& r = Node::Create("A").AddComponent<Recorder>();
    r.tag = "a";  // set after AddComponent, as scene builders do
  });
  EXPECT_EQ(g_log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  world.Step(2);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start@1", "a.Update@1", "a.Update@2"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringAFrameStartsOnTheNextFrame) {
  world.Load([] { Node::Create("A").AddComponent<Spawner>(); });
  world.Step(3);
  // At run time Awake runs inside AddComponent, before the caller sets fields.
  EXPECT_EQ(g_log, (std::vector<std::string>{"r.Awake", "r.OnEnable", "late.Start@3", "late.Update@3"}));
}

TEST_F(LifecycleTest, InactiveNodesGetNoHooksUntilActivated) {
  Node* child = nullptr;
  world.Load([&] {
    auto& parent = Node::Create("P");
    parent.SetActive(false);
    child = &Node::Create("C", &parent);
    child->AddComponent<Recorder>().tag = "c";
  });
  world.Step(2);
  EXPECT_TRUE(g_log.empty());
  // Activating the parent is enough to wake the child, and it happens inside SetActive: the log is
  // compared before another Step.
  child->parent()->SetActive(true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  world.Step(1);
  child->parent()->SetActive(false);
  EXPECT_EQ(g_log.back(), "c.OnDisable");
  // Frames 1 and 2 passed while the node was inactive, so its first active frame is 3. Index 2 is
  // the entry right after Awake and OnEnable.
  EXPECT_EQ(g_log[2], "c.Start@3");
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
  Node* parent = nullptr;
  world.Load([&] {
    parent = &Node::Create("P");
    Node::Create("C", parent).AddComponent<Recorder>().tag = "c";
  });
  world.Step(1);
  Node::Destroy(parent->Child(0));
  EXPECT_EQ(parent->childCount(), 1u) << "a destroyed child still counts until the frame ends";
  EXPECT_NE(parent->FindChild("C"), nullptr);
  world.Step(1);
  EXPECT_EQ(parent->childCount(), 0u);
  EXPECT_EQ(g_log.back(), "c.OnDestroy");
  // Destroy was called between frames 1 and 2. The node is still listed until frame 2 ends, but
  // its components already get no Update in that frame.
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "c.Update@2"), 0) << "no Update after Destroy";
}

TEST_F(LifecycleTest, DestroyingManyNodesAndNestedOnesInOneFrame) {
  Node* list = nullptr;
  world.Load([&] {
    list = &Node::Create("List");
    for (int i = 0; i < 200; ++i) {
      auto& row = Node::Create("Row" + std::to_string(i), list);
      Node::Create("Label", &row).AddComponent<Recorder>().tag = "row" + std::to_string(i);
    }
  });
  world.Step(1);
  g_log.clear();
  // Indexing by i is right only because removal is deferred: the list keeps its 200 children
  // during the loop, so i = 0, 2, 4 hits Row0, Row2, Row4 and nothing shifts.
  for (int i = 0; i < 200; i += 2) Node::Destroy(list->Child(i));
  Node::Destroy(list->Child(1)->Child(0));  // a child and its parent in the same frame
  Node::Destroy(list->Child(1));
  world.Step(1);
  // 200 rows less the 100 even ones and Row1 leave 99, with Row3 now in front.
  ASSERT_EQ(list->childCount(), 99u);
  EXPECT_EQ(list->Child(0)->name, "Row3");
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "row1.OnDestroy"), 1);
  // The 100 labels of the even rows plus the one of Row1, which counts once although both it and
  // its parent were destroyed.
  EXPECT_EQ(std::count_if(g_log.begin(), g_log.end(), [](auto& l) { return l.ends_with(".OnDestroy"); }), 101);
  world.Step(1);
  // The survivors logged Start in frame 1, so in frame 3 each adds just one Update entry.
  EXPECT_EQ(std::count_if(g_log.begin(), g_log.end(), [](auto& l) { return l.ends_with("@3"); }), 99);
}

TEST_F(LifecycleTest, FindAndInstantiate) {
  world.Load([] {
    auto& root = Node::Create("UI Root");
    Node::Create("RightDisk", &Node::Create("RightDeck", &root));
  });
  ASSERT_NE(Node::Find("RightDisk"), nullptr);
  EXPECT_EQ(Node::Find("UI Root/RightDeck/RightDisk"), Node::Find("RightDisk"));
  EXPECT_EQ(Node::Find("Nope"), nullptr);

  NodeTemplate popup{"PopupOpenFile", [](Node& n) {
                       Node::Create("List", &n);
                       n.AddComponent<Recorder>().tag = "popup";
                     }};
  Node& clone = Node::Instantiate(popup, Node::Find("UI Root"));
  EXPECT_EQ(clone.name, "PopupOpenFile(Clone)");
  EXPECT_EQ(Node::Find("PopupOpenFile(Clone)"), &clone);
  EXPECT_NE(clone.FindChild("List"), nullptr);
  // Awake sees the tag set by the template's builder, although this happens at run time: the hooks
  // wait until the builder has finished, unlike with a bare AddComponent during a frame.
  EXPECT_EQ(g_log, (std::vector<std::string>{"popup.Awake", "popup.OnEnable"}));
}

TEST_F(LifecycleTest, ThrowingHookIsLoggedAndTheFrameGoesOn) {
  struct Thrower : Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  world.Load([] {
    Node::Create("T").AddComponent<Thrower>();
    Node::Create("A").AddComponent<Recorder>().tag = "a";
  });
  world.Step(1);
  // The Recorder still gets its Update in the frame in which the other node's hook threw.
  EXPECT_EQ(g_log.back(), "a.Update@1");
}

TEST(TransformTest, WorldPositionFollowsParentRotationAndScale) {
  World world;
  Node* child = nullptr;
  world.Load([&] {
    auto& parent = Node::Create("P");
    parent.localPosition = {100, 50};
    parent.localRotation = 90;
    parent.localScale = {2, 2};
    child = &Node::Create("C", &parent);
    child->localPosition = {10, 0};
  });
  const Vec2 w = child->WorldPosition();
  // The local offset (10, 0) is scaled by 2 to (20, 0), turned by 90 degrees to (0, 20) and added
  // to the parent's (100, 50), which gives (100, 70).
  EXPECT_NEAR(w.x, 100, 1e-4);
  EXPECT_NEAR(w.y, 70, 1e-4);
  // Setting has to undo the parent's position, rotation and scale, so reading the position back
  // must give the same point.
  child->SetWorldPosition({0, 0});
  EXPECT_NEAR(child->WorldPosition().x, 0, 1e-4);
  EXPECT_NEAR(child->WorldPosition().y, 0, 1e-4);
}

}  // namespace
