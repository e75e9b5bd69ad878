#pragma once
// A loopback analytics endpoint for tests: it answers with the statuses it is given, in turn (200
// once they run out), and records each request's events.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "engine/json/json_value.h"
#include "engine/web/local_server.h"

namespace native_test {

class UploadEndpoint {
 public:
  UploadEndpoint() {
    server.routes().Post("/events", [this](const httplib::Request& request, httplib::Response& response) {
      std::unique_lock lock(mutex_);
      engine::JsonValue body;
      const bool parsed = engine::JsonValue::Parse(request.body, body);
      batches_.push_back(parsed ? body["events"].Size() : std::size_t{0});
      bodies_.push_back(body);
      events_ += batches_.back();
      contentTypes_.push_back(request.get_header_value("Content-Type"));
      keys_.push_back(request.get_header_value("Idempotency-Key"));
      received_.notify_all();
      int status = 200;
      if (!statuses_.empty()) {
        status = statuses_.front();
        statuses_.pop_front();
      }
      web_test::Gate* gate = stall;
      lock.unlock();
      if (gate) gate->Wait();
      response.status = status;
    });
    server.Start();
  }
  // When set before a request, its handler answers only once the gate opens.
  web_test::Gate* stall = nullptr;

  void Answer(std::initializer_list<int> statuses) {
    std::lock_guard lock(mutex_);
    statuses_.insert(statuses_.end(), statuses);
  }
  std::vector<std::size_t> Batches() {
    std::lock_guard lock(mutex_);
    return batches_;
  }
  std::vector<std::string> ContentTypes() {
    std::lock_guard lock(mutex_);
    return contentTypes_;
  }
  std::vector<std::string> IdempotencyKeys() {
    std::lock_guard lock(mutex_);
    return keys_;
  }
  // The decoded request bodies, in order.
  std::vector<engine::JsonValue> Bodies() {
    std::lock_guard lock(mutex_);
    return bodies_;
  }
  // Waits until at least `events` events have arrived in all; false after `limit`.
  bool WaitForEvents(std::size_t events, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return received_.wait_for(lock, limit, [&] { return events_ >= events; });
  }
  std::string Url() const { return server.Url("/events"); }

 private:
  std::mutex mutex_;
  std::condition_variable received_;
  std::deque<int> statuses_;
  std::vector<std::size_t> batches_;
  std::vector<engine::JsonValue> bodies_;
  std::vector<std::string> contentTypes_;
  std::vector<std::string> keys_;
  std::size_t events_ = 0;

 public:
  // Last, so that it stops before the state its handler threads use goes.
  web_test::LocalServer server;
};

}  // namespace native_test
