/*
 * Runs coroutines on behalf of components. start() takes over the handle and runs the body to its
 * first wait; resumeDue() later resumes those whose wait is over. Both go through step(), which
 * tells whether the routine lives on, and its caller destroys the handle when it does not. During
 * a pass, ended slots are emptied and new routines are held in incoming_, so items_ keeps its size
 * while it is walked.
 */
#include "engine/routine.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/component.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"

namespace engine {

// Kept in the promise so that it does not leave resume(); step() collects and logs it.
void Routine::promise_type::unhandled_exception() { error = std::current_exception(); }

namespace {
std::string whatOf(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown exception";
  }
}
std::string ownerName(const Component* c) {
  return c ? c->object().path() + ": " + c->typeName() : std::string("a destroyed component");
}
}  // namespace

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

WaitAwaiter waitSeconds(float s) {
  // The deadline is fixed when the call is made: at time 10, waitSeconds(2) is due at 12.
  return {WaitState{WaitKind::gameSeconds, Engine::get().clock().time() + s, {}}};
}
WaitAwaiter waitRealSeconds(float s) {
  return {WaitState{WaitKind::realSeconds, Engine::get().clock().realTime() + s, {}}};
}
WaitAwaiter nextFrame() { return {WaitState{WaitKind::nextFrame, 0.0, {}}}; }
WaitAwaiter waitUntil(std::function<bool()> c) {
  return {WaitState{WaitKind::condition, 0.0, std::move(c)}};
}

RoutineScheduler::~RoutineScheduler() { clear(); }

void RoutineScheduler::clear() {
  for (auto& it : items_)
    if (it.handle) it.handle.destroy();
  for (auto& it : incoming_)
    if (it.handle) it.handle.destroy();
  items_.clear();
  incoming_.clear();
}

bool RoutineScheduler::step(Item& it) {
  it.handle.promise().wait = {};
  // Used as a stack, because a running body may start another routine and so nest a step(). Nested
  // entries are popped before control returns here, so back() is this routine's own again.
  running_.push_back({it.handle, it.ownerKey});
  it.handle.resume();
  const bool stopped = running_.back().stop;
  running_.pop_back();
  if (std::exception_ptr e = std::exchange(it.handle.promise().error, nullptr)) {
    logError(ownerName(it.owner.get()), " routine failed: ", whatOf(e));
    return false;
  }
  return !stopped && !it.handle.done();
}

bool RoutineScheduler::isRunning(Routine::Handle h) const {
  for (auto& r : running_)
    if (r.handle == h) return true;
  return false;
}

void RoutineScheduler::start(Component& owner, Routine r) {
  Item it{Ref<Component>(&owner), &owner, r.release()};
  if (!it.handle) return;
  // The body runs at once up to its first wait.
  if (!step(it)) {
    it.handle.destroy();
    return;
  }
  (resuming_ ? incoming_ : items_).push_back(it);
}

// A coroutine may be destroyed only while suspended, so a running one just gets its stop flag, and
// step() returns false once it suspends.
void RoutineScheduler::stopFor(const Component& owner) {
  auto kill = [&](std::vector<Item>& v) {
    for (auto& it : v)
      if (it.ownerKey == &owner && it.handle) {
        if (isRunning(it.handle)) continue;  // destroyed once it has suspended
        it.handle.destroy();
        it.handle = {};
      }
  };
  for (auto& r : running_)
    if (r.ownerKey == &owner) r.stop = true;  // also on a routine's first run
  kill(items_);
  kill(incoming_);
}

void RoutineScheduler::resumeDue(double gameTime, double realTime) {
  resuming_ = true;
  for (size_t i = 0; i < items_.size(); ++i) {
    Item& it = items_[i];
    if (!it.handle) continue;
    Component* c = it.owner.get();
    if (!c) {  // ended with its component
      it.handle.destroy();
      it.handle = {};
      continue;
    }
    // Deadlines do not move meanwhile, so a wait that ran out is due on the first pass after
    // reactivation.
    if (!c->object().activeInHierarchy()) continue;  // held while the object is inactive
    const WaitState& w = it.handle.promise().wait;
    bool ready = false;
    switch (w.kind) {
      case WaitKind::none:
      case WaitKind::nextFrame: ready = true; break;
      // The slack accepts a clock that rounding left a hair short: 11.9999999999 counts as 12.
      case WaitKind::gameSeconds: ready = gameTime + 1e-9 >= w.until; break;
      case WaitKind::realSeconds: ready = realTime + 1e-9 >= w.until; break;
      case WaitKind::condition:
        try {
          ready = !w.condition || w.condition();
        } catch (...) {
          logError(ownerName(c), " routine's wait condition failed: ", whatOf(std::current_exception()));
          it.handle.destroy();
          it.handle = {};
          continue;
        }
        break;
    }
    if (!ready) continue;
    if (!step(items_[i])) {
      items_[i].handle.destroy();
      items_[i].handle = {};
    }
  }
  resuming_ = false;
  items_.erase(std::remove_if(items_.begin(), items_.end(), [](const Item& it) { return !it.handle; }),
               items_.end());
  // These already ran to their first wait inside start(), so their waits are first checked on the
  // next pass.
  for (auto& it : incoming_) items_.push_back(it);
  incoming_.clear();
}

}  // namespace engine
