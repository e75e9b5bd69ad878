/*
 * Checks that a releaser takes over shared references and drops them on another thread than the
 * caller's, and that destroying it leaves nothing queued. A witness reports its destroying thread
 * through a promise, which the tests read back through the matching future.
 */
#include "engine/core/background_releaser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

using engine::BackgroundReleaser;

// Tells which thread ran its destructor.
struct Witness {
  explicit Witness(std::promise<std::thread::id>* promise) : destroyedOn(promise) {}
  Witness(const Witness&) = delete;
  std::promise<std::thread::id>* destroyedOn;
  ~Witness() { destroyedOn->set_value(std::this_thread::get_id()); }
};

TEST(BackgroundReleaserTest, TheLastReferenceIsDroppedOnItsOwnThread) {
  BackgroundReleaser releaser;
  std::promise<std::thread::id> destroyedOn;
  std::future<std::thread::id> destroyed = destroyedOn.get_future();
  auto object = std::make_shared<Witness>(&destroyedOn);
  releaser.Release(std::move(object));
  EXPECT_FALSE(object);
  ASSERT_EQ(destroyed.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_NE(destroyed.get(), std::this_thread::get_id());
}

TEST(BackgroundReleaserTest, WhatIsStillQueuedIsDroppedWhenItStops) {
  // Declared outside the block so that the promises outlive the releaser, whose queued witnesses
  // still write to them while it is being destroyed.
  std::vector<std::promise<std::thread::id>> destroyedOn(100);
  {
    BackgroundReleaser releaser;
    for (auto& promise : destroyedOn) releaser.Release(std::make_shared<Witness>(&promise));
    releaser.Release(nullptr);
  }
  for (auto& promise : destroyedOn)
    EXPECT_EQ(promise.get_future().wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

}  // namespace
