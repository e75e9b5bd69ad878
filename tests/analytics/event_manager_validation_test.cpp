/*
 * Checks how EventManager treats bad or oversized input to custom events. Empty names and missing
 * data log one error and send nothing, reserved keys throw to the caller, and timed events and
 * custom data are cut to eight keys with a warning for each removed one. The tests read both the
 * log lines and the recorded calls, because a rejected call must leave no trace on the bridge.
 * Where the cache could hide a mistake, the same input is tried before and after start-up.
 */
#include <gtest/gtest.h>

#include <functional>

#include "omnistat_fixture.h"

namespace analytics_test {
namespace {

using Omnistat::EventData;
using Omnistat::EventManager;

class EventManagerValidationTest : public OmnistatFixture {};

TEST_F(EventManagerValidationTest, EmptyNamesAndMissingDataWriteOneErrorAndSendNothing) {
  LoadPlugin();
  StartPlugin();
  TakeCalls();
  const EventData data{{"a", "1"}};
  struct Case {
    const char* label;
    std::function<void()> call;
    const char* line;
  };
  // When the name is empty and the data is missing, only the name error is expected, so the name
  // is checked first. LogEvent without data words its error with a semicolon, which tells it apart
  // from the overload that takes data.
  const Case cases[] = {
      {"LogEvent without data", [] { EventManager::LogEvent(""); }, "ERROR Empty logEventName; LogEvent"},
      {"LogEvent with data", [&] { EventManager::LogEvent("", data); }, "ERROR Empty logEventName at LogEvent"},
      {"LogEvent, empty name and no data", [] { EventManager::LogEvent("", std::nullopt); },
       "ERROR Empty logEventName at LogEvent"},
      {"LogTimedEvent without data", [] { EventManager::LogTimedEvent(""); },
       "ERROR Empty timedEventName at LogTimedEvent"},
      {"LogTimedEvent with data", [&] { EventManager::LogTimedEvent("", data); },
       "ERROR Empty timedEventName at LogTimedEvent"},
      {"EndTimedEvent", [] { EventManager::EndTimedEvent(""); }, "ERROR Empty timedEventName at EndTimedEvent"},
      {"LogEvent, missing data", [] { EventManager::LogEvent("x", std::nullopt); }, "ERROR Data is null at LogEvent"},
      {"LogTimedEvent, missing data", [] { EventManager::LogTimedEvent("x", std::nullopt); },
       "ERROR Data is null at LogTimedEvent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    lines.clear();
    c.call();
    EXPECT_EQ(lines, std::vector<std::string>{std::string("Omnistat: ") + c.line});
    EXPECT_TRUE(TakeCalls().empty());
  }
}

TEST_F(EventManagerValidationTest, ReservedKeysFailTheCallerBeforeAndAfterStartUp) {
  const std::string nameMessage = "Нельзя использовать custom_event_name в качестве ключа кастомного события!";
  const std::string endMessage = "Нельзя использовать end_timed_event в качестве ключа кастомного события!";
  // The reserved key sits among ordinary ones, not first, so a check of only the first key fails.
  const EventData withName{{"a", "1"}, {"custom_event_name", "x"}};
  const EventData withEnd{{"a", "1"}, {"b", "2"}, {"end_timed_event", "x"}};
  struct Case {
    const char* label;
    std::function<void()> call;
    // A reference, so it must be bound to one of the two named strings above; a temporary would
    // not be a stable target for every row.
    const std::string& message;
  };
  const Case cases[] = {
      {"LogEvent", [&] { EventManager::LogEvent("x", withName); }, nameMessage},
      {"LogEvent", [&] { EventManager::LogEvent("x", withEnd); }, endMessage},
      {"LogTimedEvent", [&] { EventManager::LogTimedEvent("x", withName); }, nameMessage},
      {"LogTimedEvent", [&] { EventManager::LogTimedEvent("x", withEnd); }, endMessage},
      {"SetCustomData", [&] { EventManager::SetCustomData(withName); }, nameMessage},
      {"SetCustomData", [&] { EventManager::SetCustomData(withEnd); }, endMessage},
  };
  // Runs the same table in both phases. Before start-up the key check has to come ahead of
  // storing, or the event would remain in the cache or in the pending data and be replayed later.
  // After start-up it has to come ahead of the bridge call.
  auto runAll = [&](const char* phase) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(phase) + " " + c.label);
      try {
        c.call();
        // Reached only if the call did not throw. It records a failure without ending the loop, so
        // the remaining rows still run.
        ADD_FAILURE() << "no error";
      } catch (const Omnistat::ReservedKeyError& error) {
        EXPECT_EQ(error.what(), c.message);
      }
      EXPECT_TRUE(TakeCalls().empty());
      EXPECT_EQ(EventManager::CachedEventCount(), 0u);
      EXPECT_TRUE(EventManager::PendingCustomData().empty());
    }
  };
  runAll("before start-up:");
  LoadPlugin();
  StartPlugin();
  TakeCalls();
  runAll("after start-up:");
}

TEST_F(EventManagerValidationTest, TimedEventsAndCustomDataKeepTheLastEightKeysAdded) {
  LoadPlugin();
  StartPlugin();
  TakeCalls();
  // Nine keys lose one and ten lose two, covering the first count over the limit and more than one
  // removal.
  for (int count : {9, 10}) {
    SCOPED_TRACE(count);
    // Keys added in an order that sorting would change: z-names first.
    EventData data;
    // Gives z0, a1, z2, a3 and so on. With ten keys the oldest two, z0 and a1, must go; a sorted
    // container would drop a1 and a3.
    for (int i = 0; i < count; ++i) data.Set((i % 2 ? "a" : "z") + std::to_string(i), std::to_string(i));
    EventData kept = data;
    kept.RemoveFirst(count - 8);
    std::vector<std::string> warnings;
    // Warnings are expected in removal order, taken from the untouched data and not from the
    // shortened copy.
    for (int i = 0; i < count - 8; ++i) warnings.push_back("Был удален эвент: " + data.Entries()[i].first);

    lines.clear();
    EventManager::LogTimedEvent("t", data);
    EventManager::SetCustomData(data);
    EventManager::LogEvent("e", data);
    // LogEvent receives the same data but sends every key, since the limit does not apply to it.
    EXPECT_EQ(TakeCalls(),
              (std::vector<std::string>{"LogTimedEvent(t, " + kept.ToJson() + ")",
                                        "SetCustomData(" + kept.ToJson() + ")", "LogEvent(e, " + data.ToJson() + ")"}));
    std::vector<std::string> expected = warnings;
    // The warnings are expected twice, once for the timed event and once for the custom data. The
    // second set also shows that the first call did not shorten the caller's data.
    expected.insert(expected.end(), warnings.begin(), warnings.end());
    EXPECT_EQ(lines, expected);
  }
}

TEST_F(EventManagerValidationTest, EmptyCustomDataDoesNothingBeforeOrAfterStartUp) {
  EventManager::SetCustomData(EventData{});
  EventManager::SetCustomData(std::nullopt);
  EXPECT_TRUE(EventManager::PendingCustomData().empty());
  LoadPlugin();
  StartPlugin();
  EventManager::SetCustomData(EventData{});
  // The start-up calls are left in the record on purpose of the comparison: the full list shows
  // that neither replay nor the later call sent SetCustomData.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"StartApp()", "StartScene(0, Console)"}));
}

}  // namespace
}  // namespace analytics_test
