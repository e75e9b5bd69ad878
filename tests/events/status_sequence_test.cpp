// The start-up status sequence (its timing, the interstitial arriving meanwhile, a second
// sequence replacing the first) and the once-a-day start popup.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "events_world.h"

namespace {

using events::VeltoEvents;
using events_tests::EventsWorld;
using std::chrono::year;

// The handlers capture this object and are subscribed for good, so it must not be moved or copied
// while in use, and must still exist at any later raise of the two events.
struct Recorder {
  Recorder() {
    VeltoEvents::ChangeStatus.SubscribeForever([this](const std::string& text, float speed) {
      changes.push_back({text, speed, engine::Time::time});
    });
    VeltoEvents::EndShowStatus.SubscribeForever([this] {
      ++ends;
      endTime = engine::Time::time;
    });
  }
  struct Change {
    std::string text;
    float speed;
    double at;
  };
  std::vector<Change> changes;
  int ends = 0;
  // Stays -1 until the first end; the tests check ends first, so this value never enters a time
  // calculation.
  double endTime = -1;
};

// Steps until the sequence ends or `limit` seconds have passed.
void RunUntilEnd(EventsWorld& w, const Recorder& r, double limit) {
  // One second is 64 steps, so a limit of 40 allows 2560. Running out of steps is not reported
  // here: the caller has to assert on ends.
  for (int i = 0; i < static_cast<int>(limit * 64) && r.ends == 0; ++i) w.world.Step();
}

// The bounds come from 10 s per status: each lasts between 5 and 10 s, so three take 15 to 30.
// Because the durations vary, the sequence is run five times.
TEST(StatusSequenceTest, ThreeStatusesWithoutAnAdvertTakeFifteenToThirtySeconds) {
  for (int run = 0; run < 5; ++run) {
    EventsWorld w;
    Recorder r;
    const double start = engine::Time::time;
    w.plugin->SetStatusInside({"Loading", "Tuning", "Ready"}, false);
    RunUntilEnd(w, r, 40);
    ASSERT_EQ(r.ends, 1);
    EXPECT_GE(r.endTime - start, 15.0 - 1e-6);
    // The end is only seen on a frame, so the upper bound allows one extra step; the lower one
    // needs only a rounding margin.
    EXPECT_LE(r.endTime - start, 30.0 + 1.0 / 64);
    ASSERT_EQ(r.changes.size(), 2u) << "the first status is not announced";
    EXPECT_EQ(r.changes[0].text, "Tuning");
    EXPECT_EQ(r.changes[1].text, "Ready");
    for (const auto& c : r.changes) {
      // A full 10 s gives 10 * 0.75 / 10 = 0.75, and the shortest 5 s gives 1.5.
      EXPECT_GE(c.speed, 0.75f - 1e-5f);  // per * 0.75 / duration, duration between per/2 and per
      EXPECT_LE(c.speed, 1.5f + 1e-5f);
    }
    EXPECT_TRUE(VeltoEvents::firstShow);
    EXPECT_FALSE(VeltoEvents::shown);
    // The sequence ran to its end without an advert, so the day is not used up and no day is
    // stored.
    EXPECT_FALSE(engine::SettingsStore::HasKey(VeltoEvents::kLastStartupDayKey));
    EXPECT_EQ(w.NativeCalls("removeInterstitialListener"), 1);
  }
}

TEST(StatusSequenceTest, ALoadedAdvertEndsTheSequenceWithinHalfASecondAndRemembersTheDay) {
  EventsWorld w;
  events::SetTodayForTesting(year{2024} / 3 / 1);  // day 61 of a leap year
  Recorder r;
  w.plugin->SetStatusInside({"Loading", "Tuning", "Ready"}, false);
  // Three seconds is less than the 5 s the first status lasts at least, which is why no change may
  // have been announced when the advert arrives.
  w.world.StepSeconds(3);
  const double loadedAt = engine::Time::time;
  w.Send("onInterstitialLoaded");
  RunUntilEnd(w, r, 2);
  ASSERT_EQ(r.ends, 1);
  EXPECT_LE(r.endTime - loadedAt, 0.5 + 1.0 / 64);
  EXPECT_TRUE(r.changes.empty());
  EXPECT_EQ(engine::SettingsStore::GetInt(VeltoEvents::kLastStartupDayKey), 61);
  EXPECT_TRUE(VeltoEvents::shown);
  EXPECT_TRUE(w.log.Has("VeltoEvents: interstitialLoadedEvent"));
}

TEST(StatusSequenceTest, WithIsProcessTheRemainingStatusesLastTwoOrThreeSeconds) {
  EventsWorld w;
  Recorder r;
  // Four statuses share 30 s, 7.5 s each, so the first lasts at least 3.75 s and is still showing
  // when the advert loads after one second.
  w.plugin->SetStatusInside({"a", "b", "c", "d"}, true);
  w.world.StepSeconds(1);
  w.Send("onInterstitialLoaded");
  const double loadedAt = engine::Time::time;
  RunUntilEnd(w, r, 20);
  ASSERT_EQ(r.ends, 1);
  ASSERT_EQ(r.changes.size(), 3u);
  // b follows within half a second of the load; c, d and the end each 2 or 3 s after the one before.
  EXPECT_LE(r.changes[0].at - loadedAt, 0.5 + 1.0 / 64);
  // Four moments give three gaps. The count asserted above keeps these indexes in range.
  std::vector<double> times{r.changes[0].at, r.changes[1].at, r.changes[2].at, r.endTime};
  for (std::size_t i = 0; i + 1 < times.size(); ++i) {
    const double gap = times[i + 1] - times[i];
    EXPECT_TRUE(std::abs(gap - 2) < 1e-9 || std::abs(gap - 3) < 1e-9) << gap;
  }
  // The speed still uses the planned 7.5 s over the shortened duration: 7.5 * 0.75 / 2 = 2.8125,
  // or 1.875 for three seconds.
  for (const auto& c : r.changes)
    EXPECT_TRUE(std::abs(c.speed - 7.5f * 0.75f / 2) < 1e-4f || std::abs(c.speed - 7.5f * 0.75f / 3) < 1e-4f)
        << c.speed;
}

TEST(StatusSequenceTest, ASecondSequenceStopsTheFirstAndAnEmptyOneEndsAtOnce) {
  EventsWorld w;
  Recorder r;
  w.plugin->SetStatusInside({"one", "two", "three"}, false);
  // Still inside the first status of the first sequence, so the single change counted later can
  // only be the second sequence's "y".
  w.world.StepSeconds(2);
  w.plugin->SetStatusInside({"x", "y"}, false);
  RunUntilEnd(w, r, 40);
  w.world.StepSeconds(30);  // the first sequence's timer must not come back
  EXPECT_EQ(r.ends, 1);
  ASSERT_EQ(r.changes.size(), 1u);
  EXPECT_EQ(r.changes[0].text, "y");

  // Cleared by hand so that the check below proves the empty sequence sets it again. No step
  // follows the call: the end is raised inside SetStatusInside.
  VeltoEvents::firstShow = false;
  w.plugin->SetStatusInside({}, false);
  EXPECT_EQ(r.ends, 2);
  EXPECT_TRUE(VeltoEvents::firstShow);
}

TEST(StartPopupTest, DueOncePerCalendarDayOnlineWithAListener) {
  using std::chrono::year_month_day;
  struct Case {
    const char* name;
    // No value leaves the key out of the settings, as on a first start.
    std::optional<int> lastDay;
    year_month_day today;
    bool online;
    bool listener;
    bool firstShow;
    bool expected;
  };
  // 31 + 28 + 1 = 60. Only the day number is stored, without a year, so 29 February 2020 (31 + 29
  // = 60) counts as the same day.
  const year_month_day march1{year{2021} / 3 / 1};  // day 60
  const std::vector<Case> cases = {
      {"never started", std::nullopt, march1, true, true, false, true},
      {"another day", 59, march1, true, true, false, true},
      {"same day", 60, march1, true, true, false, false},
      {"same day of the year, an earlier year", 60, year{2020} / 2 / 29, true, true, false, false},
      {"offline", std::nullopt, march1, false, true, false, false},
      {"listener refused", std::nullopt, march1, true, false, false, false},
      {"a sequence already ran", std::nullopt, march1, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventsWorld w;
    events::SetTodayForTesting(c.today);
    if (c.lastDay) engine::SettingsStore::SetInt(VeltoEvents::kLastStartupDayKey, *c.lastDay);
    framework::VeltoNetwork::SetReachabilityForTests([online = c.online] {
      return online ? engine::NetworkReachability::ReachableViaLocalArea : engine::NetworkReachability::NotReachable;
    });
    w.statics.native->SetResult("setInterstitialListener", engine::NativeResult{c.listener});
    VeltoEvents::firstShow = c.firstShow;
    EXPECT_EQ(VeltoEvents::isShowStartPopup(), c.expected);
    // The exit popup ignores the day and the network: the "offline" case refuses the start popup
    // but still allows this one.
    EXPECT_EQ(VeltoEvents::isShowExitPopup(), !c.firstShow && c.listener);
    if (c.lastDay == 60 && c.online) EXPECT_TRUE(VeltoEvents::shown) << "not due today any more";
    // The second question is asked only where the first answer was yes: asking must not use up the
    // day.
    EXPECT_FALSE(c.expected && VeltoEvents::isShowStartPopup() != c.expected) << "asked twice the same day";
  }
}

TEST(StartPopupTest, NoLivePluginNoPopup) {
  // Only the statics are set up, with no plugin, so the answer must be no before the native side
  // is asked anything.
  events_tests::EventsStatics statics;
  EXPECT_FALSE(VeltoEvents::isShowStartPopup());
  EXPECT_TRUE(statics.native->Calls().empty());
}

}  // namespace
