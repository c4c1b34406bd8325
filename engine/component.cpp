/*
 * Gives a component its enable state, timers, routines and named operations. Enabling reports a
 * change through onEnable or onDisable, while timers and routines are handed to queues the engine
 * owns, with the component passed as their owner. The enabled flag is only one part of being live:
 * the object must also be active in its hierarchy.
 */
#include "engine/component.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/registry.hpp"
#include "engine/routine.hpp"
#include "engine/scene.hpp"

namespace engine {

Transform& Component::transform() const { return object_->transform(); }
Scene& Component::scene() const { return object_->scene(); }

void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // Asked for on enabling even when no hook runs below.
  if (e && object_) object_->scene().mayStart();
  const bool live = isActiveAndEnabled();
  if (created_ && live != lastLive_ && !object_->scene().building()) {
    // Stored before the hook runs, so a setEnabled made inside the hook compares against the new
    // state. Enabling under an inactive parent leaves live false, equal to lastLive_, and calls
    // nothing.
    lastLive_ = live;
    Scene::hookGuarded(*this, live ? &Component::onEnable : &Component::onDisable);
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

const std::string& Component::typeName() const {
  static const std::string unnamed = "(unregistered)";
  return type_ ? type_->name : unnamed;
}

void Component::startTimer(const std::string& name, float delay, std::function<void()> action) {
  auto& e = Engine::get();
  // A negative delay counts as 0: at game time 10, a delay of -2 is due at 10. The period 0.0
  // marks a timer that does not repeat.
  e.timers().add(*this, name, e.clock().time() + std::max(0.f, delay), 0.0, std::move(action));
}

void Component::startRepeatingTimer(const std::string& name, float firstDelay, float period,
                                    std::function<void()> action) {
  auto& e = Engine::get();
  // The floor keeps the period above the 0.0 that startTimer passes.
  e.timers().add(*this, name, e.clock().time() + std::max(0.f, firstDelay), std::max(1e-4f, period),
                 std::move(action));
}

void Component::cancelTimers(const std::string& name) { Engine::get().timers().cancel(*this, name); }
void Component::cancelAllTimers() { Engine::get().timers().cancelAll(*this); }
bool Component::timerPending(const std::string& name) const {
  return Engine::get().timers().pending(*this, name);
}

void Component::startRoutine(Routine routine) { Engine::get().routines().start(*this, std::move(routine)); }
void Component::stopRoutines() { Engine::get().routines().stopFor(*this); }

// True means the operation was found, even if it threw; the exception is logged and stops here.
bool Component::call(const std::string& operation, const Value& arg) {
  if (!type_) return false;
  const OperationInfo* op = type_->operation(operation);
  if (!op) return false;
  try {
    op->invoke(*this, arg);
  } catch (const std::exception& ex) {
    logError(object_->path(), ": ", typeName(), ".", operation, " failed: ", ex.what());
  } catch (...) {
    logError(object_->path(), ": ", typeName(), ".", operation, " failed");
  }
  return true;
}

}  // namespace engine
