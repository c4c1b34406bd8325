#pragma once
// Waiting routines: C++20 coroutines started on a component.
//   Routine blink() { while (true) { toggle(); co_await waitSeconds(0.5f); } }
#include <coroutine>
#include <exception>
#include <functional>
#include <vector>

#include "engine/ref.hpp"

namespace engine {

class Component;

enum class WaitKind { none, gameSeconds, realSeconds, nextFrame, condition };

struct WaitState {
  WaitKind kind = WaitKind::none;
  double until = 0.0;  // game or real time, by kind
  std::function<bool()> condition;
};

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    std::exception_ptr error;  // thrown out of the body; the scheduler logs it with its owner
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();
  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  Handle h_{};
};

// Awaitables.
struct WaitAwaiter {
  WaitState state;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(state); }
  void await_resume() const noexcept {}
};
WaitAwaiter waitSeconds(float gameSeconds);      // scaled clock; stands still at time scale 0
WaitAwaiter waitRealSeconds(float realSeconds);  // keeps running while paused
WaitAwaiter nextFrame();
WaitAwaiter waitUntil(std::function<bool()> condition);

// Per-scene list of suspended routines, resumed once per frame after timers.
class RoutineScheduler {
 public:
  ~RoutineScheduler();
  void start(Component& owner, Routine r);
  void stopFor(const Component& owner);
  void resumeDue(double gameTime, double realTime);
  size_t size() const { return items_.size(); }
  void clear();

 private:
  struct Item {
    Ref<Component> owner;
    const Component* ownerKey;
    Routine::Handle handle;
  };
  bool step(Item& it);  // resumes once; false when finished or stopped meanwhile
  bool isRunning(Routine::Handle h) const;
  std::vector<Item> items_;
  std::vector<Item> incoming_;
  bool resuming_ = false;
  // Routines being resumed (one inside another when a routine starts one).
  // Stopping a running routine is deferred until it has suspended, as a running
  // coroutine cannot be destroyed.
  struct Running {
    Routine::Handle handle;
    const Component* ownerKey;
    bool stop = false;
  };
  std::vector<Running> running_;
};

}  // namespace engine
