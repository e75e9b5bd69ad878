/*
 * Runs each job on a thread of its own and lists it until it is joined: Start and Running join the
 * ones marked finished, JoinAll takes the whole list and waits.
 */
#include "engine/core/background_threads.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/log.h"

namespace engine {
namespace {

struct Job {
  std::thread thread;
  std::atomic<bool> finished{false};
};

struct Jobs {
  std::mutex mutex;
  std::list<std::shared_ptr<Job>> running;
  std::atomic<int> stopping{0};  // JoinAll calls under way

  ~Jobs() { JoinAll(); }

  // Joins the jobs that have ended; the caller holds the mutex.
  void ReapLocked() {
    for (auto it = running.begin(); it != running.end();) {
      if ((*it)->finished.load(std::memory_order_acquire)) {
        (*it)->thread.join();
        it = running.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Joins outside the mutex so that Start and Running are not held up. The count lets calls
  // overlap: with two under way it goes 2, 1, 0, and Stopping() stays true until the last is done.
  void JoinAll() {
    stopping.fetch_add(1);
    std::list<std::shared_ptr<Job>> all;
    {
      std::lock_guard lock(mutex);
      all.swap(running);
    }
    for (auto& job : all) job->thread.join();
    stopping.fetch_sub(1);
  }
};

Jobs& AllJobs() {
  static Jobs jobs;
  return jobs;
}

}  // namespace

void BackgroundThreads::Start(std::function<void()> job) {
  auto& jobs = AllJobs();
  auto entry = std::make_shared<Job>();
  std::lock_guard lock(jobs.mutex);
  jobs.ReapLocked();
  // The raw pointer holds because a list keeps the Job until its thread is joined. An exception
  // leaving the thread function would end the program, hence the catch-all.
  entry->thread = std::thread([entry = entry.get(), job = std::move(job)] {
    try {
      job();
    } catch (const std::exception& error) {
      Log::Error(std::string("A background job failed: ") + error.what());
    } catch (...) {
      Log::Error("A background job failed");
    }
    entry->finished.store(true, std::memory_order_release);
  });
  jobs.running.push_back(std::move(entry));
}

void BackgroundThreads::JoinAll() { AllJobs().JoinAll(); }

bool BackgroundThreads::Stopping() { return AllJobs().stopping.load() > 0; }

std::size_t BackgroundThreads::Running() {
  auto& jobs = AllJobs();
  std::lock_guard lock(jobs.mutex);
  jobs.ReapLocked();
  return jobs.running.size();
}

}  // namespace engine
