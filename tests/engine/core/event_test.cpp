/*
 * Checks that an Event stays consistent when handlers change its subscriber list in the middle of
 * a raise, and that raising or unsubscribing with nothing subscribed is harmless.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/event.h"

using engine::Event;
using engine::EventHandle;

TEST(EventTest, RaisesInSubscriptionOrderAndToleratesChangesWhileRaising) {
  Event<int> event;
  std::vector<std::string> calls;
  EventHandle second = 0, third = 0;
  EventHandle first = event.Subscribe([&](int v) {
    calls.push_back("first" + std::to_string(v));
    event.Unsubscribe(second);                                         // removes a later one
    event.Subscribe([&](int) { calls.push_back("added"); });           // first raised next time
  });
  second = event.Subscribe([&](int) { calls.push_back("second"); });
  third = event.Subscribe([&](int) {
    calls.push_back("third");
    event.Unsubscribe(third);  // removes itself
  });
  event.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first1", "third"}));
  calls.clear();
  event.Unsubscribe(first);
  // By now first, second and third are all gone, so only the handler added during the first raise
  // answers. Had first stayed, it would have added yet another one and the count below would be 2.
  event.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
  EXPECT_EQ(event.SubscriberCount(), 1u);
}

TEST(EventTest, RaisingWithoutSubscribersDoesNothing) {
  Event<const std::string&> event;
  EXPECT_FALSE(event.HasSubscribers());
  event.Raise(std::string("x"));
  EXPECT_FALSE(event.Unsubscribe(42));
}
