#pragma once
// Steps the web system the way frames do (one BeginFrame, then a short pause standing for the
// rest of the frame) until `done` holds; bounded by a wall-clock deadline, so that a fault fails
// instead of hanging and a loaded machine does not.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/web/web_fetch.h"
#include "engine/web/web_system.h"

namespace web_test {

inline bool StepFramesUntil(engine::WebSystem& web, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return done();
    web.BeginFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline bool StepFramesUntilDone(engine::WebSystem& web, const engine::WebFetch& fetch) {
  return StepFramesUntil(web, [&] { return fetch.isDone(); });
}

}  // namespace web_test
