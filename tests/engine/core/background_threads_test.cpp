// The owner of the worker jobs: JoinAll waits for every job, a job that waits long sees
// Stopping() and ends, ended jobs are joined as new ones start, and a throwing job is logged.
#include "engine/core/background_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/log.h"

namespace {

using engine::BackgroundThreads;

TEST(BackgroundThreadsTest, JoinAllStopsTheWaitingJobsAndWaitsForEveryOne) {
  // The jobs belong to the whole process, so anything left by an earlier test is joined first;
  // otherwise the count of 2 below could be off.
  BackgroundThreads::JoinAll();
  std::promise<void> started;
  std::atomic<bool> sawStop{false}, finished{false};
  BackgroundThreads::Start([&] {
    started.set_value();
    while (!BackgroundThreads::Stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sawStop = true;
  });
  std::promise<void> release;
  BackgroundThreads::Start([&, go = release.get_future().share()] {
    go.wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    finished = true;
  });
  started.get_future().wait();
  // The second job counts as running even while it only waits for `go`.
  EXPECT_EQ(BackgroundThreads::Running(), 2u);
  // Released before JoinAll, which would otherwise wait for a job that nobody lets go; the 20 ms
  // sleep then leaves JoinAll something to wait for.
  release.set_value();
  BackgroundThreads::JoinAll();
  EXPECT_TRUE(sawStop);
  EXPECT_TRUE(finished) << "joined, not left behind";
  EXPECT_EQ(BackgroundThreads::Running(), 0u);
  EXPECT_FALSE(BackgroundThreads::Stopping());
}

TEST(BackgroundThreadsTest, EndedJobsAreJoinedAndAThrowingJobIsLogged) {
  BackgroundThreads::JoinAll();
  std::string logged;
  auto sub = engine::Log::messageReceived.Subscribe([&](const std::string& text, const std::string&, engine::LogLevel) {
    if (text.find("background job") != std::string::npos) logged = text;
  });
  std::promise<void> done;
  BackgroundThreads::Start([&] {
    done.set_value();
    throw std::runtime_error("no network");
  });
  done.get_future().wait();
  // `done` is set before the throw, so the job may still be unwinding here; polling gives it up to
  // 5 seconds to be counted out.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (BackgroundThreads::Running() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(BackgroundThreads::Running(), 0u) << "the ended job is joined without JoinAll";
  // Joined before `logged` is read, so that no job can still be writing it.
  BackgroundThreads::JoinAll();
  EXPECT_NE(logged.find("no network"), std::string::npos);
}

}  // namespace
