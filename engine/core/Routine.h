#pragma once

#include <exception>
#include <functional>
#include <utility>

#include "engine/core/Coroutine.h"

namespace engine {

// What a routine may wait for. Every wait is counted in frames or scaled
// seconds, never on the wall clock.
struct NextFrame {};
struct WaitSeconds {
  float seconds;
};
// Resumes in the first routine phase in which the condition holds; a
// condition that holds already does not suspend at all.
struct WaitUntil {
  std::function<bool()> condition;
};

// A timed routine: a coroutine returning Routine, awaiting the types above.
//   engine::Routine Fade() { for (float t = 0; t < 1; t += Time::DeltaTime()) co_await NextFrame{}; }
// Start it with Component::StartRoutine; the engine owns it from then on.
class Routine {
 public:
  struct promise_type {
    enum class Wait { Frame, Seconds, Until };
    Wait wait = Wait::Frame;
    float remainingSeconds = 0.0f;
    std::function<bool()> condition;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    coro::suspend_always await_transform(NextFrame) noexcept {
      wait = Wait::Frame;
      return {};
    }
    coro::suspend_always await_transform(WaitSeconds w) noexcept {
      wait = Wait::Seconds;
      remainingSeconds = w.seconds;
      return {};
    }
    struct MaybeSuspend {
      bool ready;
      bool await_ready() const noexcept { return ready; }
      void await_suspend(coro::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    MaybeSuspend await_transform(WaitUntil w) {
      if (w.condition && w.condition()) return {true};
      wait = Wait::Until;
      condition = std::move(w.condition);
      return {false};
    }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  // Hands the coroutine over to its new owner (the routine scheduler).
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_{};
};

}  // namespace engine
