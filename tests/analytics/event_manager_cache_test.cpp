/*
 * Checks what EventManager does with custom events sent before the plugin is live: it stores them
 * statically, then replays them to the bridge during start-up. The tests call the static methods
 * first, then LoadPlugin and StartPlugin, and read the recorded calls. Replayed events sit between
 * StartApp and the first StartScene, which fixes the indexes used below.
 */
#include <gtest/gtest.h>

#include "omnistat_fixture.h"

namespace analytics_test {
namespace {

using Omnistat::EventData;
using Omnistat::EventManager;

class EventManagerCacheTest : public OmnistatFixture {};

TEST_F(EventManagerCacheTest, EventsBeforeStartUpAreReplayedInOrderWithPendingCustomDataLast) {
  EventData data{{"b", "2"}, {"a", "1"}};
  EventManager::SetCustomData(EventData{{"old", "1"}});
  EventManager::LogEvent("plain");
  EventManager::LogTimedEvent("timed", data);
  EventManager::SetCustomData(EventData{{"player", "p"}});  // replaces the earlier pending data
  EventManager::EndTimedEvent("timed");
  EventManager::LogEvent("withData", data);
  EventManager::LogTimedEvent("timedPlain");
  data.Set("c", "3");  // the cache holds its own copy
  // Fixed kinds are not held back.
  EventManager::ButtonClick("early");
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"ButtonClick(early)"});
  // Five events are held: plain, timed, the end of timed, withData and timedPlain. Pending custom
  // data is kept apart and is not counted.
  EXPECT_EQ(EventManager::CachedEventCount(), 5u);

  LoadPlugin();
  StartPlugin();
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{
                             "StartApp()",
                             "LogEvent(plain)",
                             R"(LogTimedEvent(timed, {"b":"2", "a":"1"}))",
                             "EndTimedEvent(timed)",
                             R"(LogEvent(withData, {"b":"2", "a":"1"}))",
                             "LogTimedEvent(timedPlain)",
                             R"(SetCustomData({"player":"p"}))",
                             "StartScene(0, Console)",
                         }));
  EXPECT_EQ(EventManager::CachedEventCount(), 0u);
  // Once live, custom events go straight out.
  EventManager::LogEvent("later");
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"LogEvent(later)"});
}

TEST_F(EventManagerCacheTest, CacheKeepsTheNewestThousandWithOneWarning) {
  for (int i = 0; i < 1005; ++i) EventManager::LogEvent(Numbered("e", i));
  EXPECT_EQ(EventManager::CachedEventCount(), 1000u);
  int warnings = 0;
  for (const auto& line : lines) warnings += line.find("oldest are dropped") != std::string::npos;
  // Five events are pushed out, yet the warning appears once, not once per dropped event.
  EXPECT_EQ(warnings, 1);
  LoadPlugin();
  StartPlugin();
  const auto calls = TakeCalls();
  ASSERT_EQ(calls.size(), 1002u);  // StartApp, 1000 events, StartScene
  // With 1005 events and room for 1000, e0 to e4 are dropped. Index 0 is StartApp, so e5 lands at
  // 1 and e1004 at 1000.
  EXPECT_EQ(calls[1], "LogEvent(e5)");
  EXPECT_EQ(calls[1000], "LogEvent(e1004)");
}

TEST_F(EventManagerCacheTest, TimedEventWithManyKeysIsTrimmedWhenReplayed) {
  EventData data;
  for (int i = 0; i < 10; ++i) data.Set(Numbered("k", i), "v");
  EventManager::LogTimedEvent("t", data);
  // No trimming warning yet: the cache stores all ten keys, and the limit of eight is applied at
  // replay, which removes k0 and k1.
  EXPECT_EQ(CountLines("Был удален эвент: k0"), 0);
  LoadPlugin();
  StartPlugin();
  EXPECT_EQ(CountLines("Был удален эвент: k0"), 1);
  EXPECT_EQ(CountLines("Был удален эвент: k1"), 1);
  // Builds the expected payload from the test's own copy by dropping the same two oldest keys.
  data.RemoveFirst(2);
  EXPECT_EQ(TakeCalls().at(1), "LogTimedEvent(t, " + data.ToJson() + ")");
}

}  // namespace
}  // namespace analytics_test
