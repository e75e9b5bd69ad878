#pragma once
// Steps the web system the way frames do (one BeginFrame, then a short pause standing for the
// rest of the frame) until `done` holds; bounded so that a fault fails instead of hanging.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/web/web_fetch.h"
#include "engine/web/web_system.h"

namespace web_test {

inline bool StepFramesUntil(engine::WebSystem& web, const std::function<bool()>& done) {
  for (int frame = 0; frame < 5000; ++frame) {
    if (done()) return true;
    web.BeginFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

inline bool StepFramesUntilDone(engine::WebSystem& web, const engine::WebFetch& fetch) {
  return StepFramesUntil(web, [&] { return fetch.isDone(); });
}

}  // namespace web_test
