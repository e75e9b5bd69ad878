#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using engine::Event;
using engine::Subscription;

TEST(EventTest, RaisesInSubscriptionOrderAndToleratesChangesWhileRaising) {
  Event<int> event;
  std::vector<std::string> calls;
  Subscription second, third, added;
  Subscription first = event.Subscribe([&](int v) {
    calls.push_back("first" + std::to_string(v));
    second.Reset();                                                   // removes a later one
    added = event.Subscribe([&](int) { calls.push_back("added"); });  // first raised next time
  });
  second = event.Subscribe([&](int) { calls.push_back("second"); });
  third = event.Subscribe([&](int) {
    calls.push_back("third");
    third.Reset();  // removes itself while it runs
  });
  event.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first1", "third"}));
  calls.clear();
  first.Reset();
  event.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
  EXPECT_EQ(event.SubscriberCount(), 1u);
}

TEST(EventTest, RaisingWithoutSubscribersDoesNothing) {
  Event<const std::string&> event;
  EXPECT_FALSE(event.HasSubscribers());
  event.Raise(std::string("x"));
  Subscription none;
  EXPECT_FALSE(none.Reset());
  EXPECT_FALSE(none.active());
}

TEST(EventTest, SubscriptionEndsWhenDestroyedOrReplacedAndFollowsAMove) {
  Event<> event;
  int calls = 0;
  {
    Subscription scoped = event.Subscribe([&] { ++calls; });
    event.Raise();
  }
  event.Raise();  // the scoped one is gone
  EXPECT_EQ(calls, 1);

  Subscription held = event.Subscribe([&] { calls += 10; });
  Subscription moved = std::move(held);
  EXPECT_FALSE(held.active());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  EXPECT_FALSE(held.Reset());   // the moved-from object no longer owns the handler
  event.Raise();
  EXPECT_EQ(calls, 11);

  moved = event.Subscribe([&] { calls += 100; });  // replacing ends the previous handler
  event.Raise();
  EXPECT_EQ(calls, 111);
  EXPECT_EQ(event.SubscriberCount(), 1u);
  EXPECT_TRUE(moved.Reset());
  EXPECT_FALSE(event.HasSubscribers());
}

TEST(EventTest, SubscriptionMayOutliveItsEvent) {
  Subscription sub;
  {
    Event<> event;
    sub = event.Subscribe([] {});
    EXPECT_TRUE(sub.active());
  }
  EXPECT_FALSE(sub.active());
  EXPECT_FALSE(sub.Reset());
}

// A handler that destroys the event's owner while it is raised: the handlers after it are not
// called and nothing dangles.
TEST(EventTest, OwnerDestroyedDuringRaise) {
  auto event = std::make_unique<Event<>>();
  int later = 0;
  event->SubscribeForever([&] { event.reset(); });
  Subscription after = event->Subscribe([&] { ++later; });
  event->Raise();
  EXPECT_EQ(event, nullptr);
  EXPECT_EQ(later, 0);
  EXPECT_FALSE(after.active());
}

// A handler that raises the same event again, and one that removes every handler.
TEST(EventTest, NestedRaiseAndClearWhileRaising) {
  Event<int> event;
  std::vector<int> seen;
  Subscription a = event.Subscribe([&](int depth) {
    seen.push_back(depth);
    if (depth == 0) event.Raise(1);
  });
  Subscription b = event.Subscribe([&](int depth) {
    seen.push_back(10 + depth);
    if (depth == 0) event.Clear();
  });
  Subscription c = event.Subscribe([&](int depth) { seen.push_back(20 + depth); });
  event.Raise(0);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 11, 21, 10}));
  EXPECT_FALSE(event.HasSubscribers());
  EXPECT_FALSE(a.active() && a.Reset());
  seen.clear();
  event.Raise(0);
  EXPECT_TRUE(seen.empty());
}

// Many handlers subscribed from inside a raise: the running handler is never moved.
TEST(EventTest, SubscribingManyWhileRaisingKeepsTheRunningHandler) {
  Event<> event;
  std::vector<Subscription> added;
  std::string tag = "kept";
  std::string seen;
  Subscription grower = event.Subscribe([&, tag] {
    for (int i = 0; i < 100; ++i) added.push_back(event.Subscribe([] {}));
    seen = tag;  // reads the running handler's own capture after the list grew
  });
  event.Raise();
  EXPECT_EQ(seen, "kept");
  EXPECT_EQ(event.SubscriberCount(), 101u);
}
