/*
 * Checks that the analytics writer loses, repeats or reorders nothing between Enqueue and the
 * store. One test has several threads queue rows at once and then flushes; the other destroys the
 * writer with rows possibly still queued.
 */
#include "native/analytics_writer.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/temp_folder.h"

namespace native_test {
namespace {

TEST(AnalyticsWriterTest, RowsFromManyThreadsAreAllStoredOnceAndInOrderPerThread) {
  testing_support::TempFolder folder;
  auto store = std::make_shared<native::AnalyticsStore>();
  ASSERT_TRUE(store->Open((folder / "analytics.db")));
  native::AnalyticsWriter writer(store, [] { return true; });
  writer.Start();
  constexpr int kThreads = 4;
  constexpr int kEach = 1500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The session names the thread and the time counts its rows, so order can be checked per
    // thread however the threads interleave.
    const std::string session = std::to_string(t);
    threads.emplace_back([&writer, session] {
      for (int i = 0; i < kEach; ++i) writer.Enqueue({0, i, session, "m", "[]"});
    });
  }
  for (auto& thread : threads) thread.join();
  writer.Flush();
  EXPECT_EQ(writer.StoredRows(), std::uint64_t{kThreads * kEach});
  // A missing entry starts at 0, so each session must begin at time 0 and rise by one; a lost or
  // doubled row breaks the chain.
  std::map<std::string, std::int64_t> next;
  for (const auto& row : store->Oldest()) {
    EXPECT_EQ(row.timeMs, next[row.session]) << row.session;
    next[row.session] = row.timeMs + 1;
  }
  EXPECT_EQ(next.size(), std::size_t{kThreads});
}

TEST(AnalyticsWriterTest, StopStoresWhatIsStillQueued) {
  testing_support::TempFolder folder;
  auto store = std::make_shared<native::AnalyticsStore>();
  ASSERT_TRUE(store->Open((folder / "analytics.db")));
  {
    native::AnalyticsWriter writer(store, [] { return true; });
    writer.Start();
    // No Flush follows: leaving the scope destroys the writer, and that alone must get the ten
    // rows stored.
    for (int i = 0; i < 10; ++i) writer.Enqueue({0, i, "s", "m", "[]"});
  }
  EXPECT_EQ(store->Count(), 10);
}

}  // namespace
}  // namespace native_test
