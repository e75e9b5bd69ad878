#pragma once
// Asynchronous routines as C++20 coroutines, resumed by the engine once per frame on the main
// thread. A routine is started on a component and ends with it.
//
//   Routine Blink() {
//     co_await Seconds(0.2);            // scaled time
//     co_await Until([&] { return ready; });
//     co_await OtherRoutine();          // runs the nested routine to its end first
//   }
//   StartCoroutine(Blink());
#include <coroutine>
#include <cstdint>
#include <functional>

namespace engine {

using RoutineHandle = std::uint64_t;

class Routine {
 public:
  struct promise_type {
    // When to resume: `ready` is polled once per frame (in the end-of-frame pass if
    // `atEndOfFrame`). Empty means "resume at the next poll".
    std::function<bool()> ready;
    bool atEndOfFrame = false;
    std::coroutine_handle<promise_type> child;   // nested routine being awaited
    std::coroutine_handle<promise_type> parent;  // routine awaiting this one

    Routine get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    ~promise_type();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  // Gives up ownership of the coroutine frame (the scheduler or the awaiting routine takes it).
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }
  bool valid() const { return static_cast<bool>(handle_); }

  // Awaiting a routine from another runs it at once, nested, and continues when it ends.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle awaiting);
  void await_resume() noexcept {}

 private:
  Handle handle_;
};

// Awaitables. Seconds waits on scaled time (stands still at time scale 0); RealSeconds on
// unscaled time.
struct WaitAwaiter {
  std::function<bool()> ready;
  bool atEndOfFrame = false;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    h.promise().ready = std::move(ready);
    h.promise().atEndOfFrame = atEndOfFrame;
  }
  void await_resume() noexcept {}
};

WaitAwaiter NextFrame();
WaitAwaiter EndOfFrame();
WaitAwaiter Seconds(double seconds);
WaitAwaiter RealSeconds(double seconds);
WaitAwaiter Until(std::function<bool()> predicate);

}  // namespace engine
