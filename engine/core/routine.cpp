/*
 * Links nested coroutines and builds the wait conditions that the scheduler polls. Awaiting a
 * routine records child and parent in the two promises and jumps into the child; when it ends, the
 * final awaiter unlinks it and jumps back, so the parent goes on within the same poll.
 */
#include "engine/core/routine.h"

#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

Routine Routine::promise_type::get_return_object() { return Routine(Handle::from_promise(*this)); }

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  if (auto parent = h.promise().parent) {
    parent.promise().child = {};
    return parent;
  }
  // Without a parent, control returns to whoever resumed the routine, and the frame stays
  // suspended at its end until its owner destroys it.
  return std::noop_coroutine();
}

// The exception stops here, so a routine awaiting this one continues as if it had ended normally.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Exception(std::string("routine failed: ") + e.what());
  } catch (...) {
    Log::Exception("routine failed with an unknown exception");
  }
}

Routine::promise_type::~promise_type() = default;

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle awaiting) {
  awaiting.promise().child = handle_;
  awaiting.promise().ready = nullptr;
  handle_.promise().parent = awaiting;
  return handle_;  // run the nested routine at once
}

WaitAwaiter NextFrame() {
  // Captured at the call: a wait made in frame 10 is first ready in frame 11.
  const long frame = Time::frameCount;
  return {[frame] { return Time::frameCount > frame; }, false};
}

WaitAwaiter EndOfFrame() { return {nullptr, true}; }

WaitAwaiter Seconds(double seconds) {
  const double due = Time::time + seconds;
  return {[due] { return Time::time >= due; }, false};
}

WaitAwaiter RealSeconds(double seconds) {
  const double due = Time::unscaledTime + seconds;
  return {[due] { return Time::unscaledTime >= due; }, false};
}

WaitAwaiter Until(std::function<bool()> predicate) { return {std::move(predicate), false}; }

}  // namespace engine
