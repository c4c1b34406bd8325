#include "engine/timers.hpp"

#include <algorithm>

#include "engine/component.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"

namespace engine {

void TimerQueue::add(Component& owner, const std::string& name, double due, double period,
                     std::function<void()> action) {
  entries_.push_back({Ref<Component>(&owner), &owner, name, due, period, nextOrder_++, std::move(action)});
}

void TimerQueue::cancel(const Component& owner, const std::string& name) {
  for (auto& e : entries_)
    if (e.ownerKey == &owner && e.name == name) e.cancelled = true;
}

void TimerQueue::cancelAll(const Component& owner) {
  for (auto& e : entries_)
    if (e.ownerKey == &owner) e.cancelled = true;
}

bool TimerQueue::pending(const Component& owner, const std::string& name) const {
  for (auto& e : entries_)
    if (!e.cancelled && e.ownerKey == &owner && e.name == name && e.owner) return true;
  return false;
}

size_t TimerQueue::size() const {
  size_t n = 0;
  for (auto& e : entries_) n += !e.cancelled && e.owner;
  return n;
}

void TimerQueue::fireDue(double now) {
  constexpr double eps = 1e-9;
  // Timers set by the actions below wait for the next frame: a zero-delay timer
  // that sets itself again would otherwise never let the frame end.
  const size_t existing = entries_.size();
  for (;;) {
    // Earliest due, ties by the order they were set.
    size_t best = entries_.size();
    for (size_t i = 0; i < existing; ++i) {
      const Entry& e = entries_[i];
      if (e.cancelled || !e.owner || e.due > now + eps) continue;
      if (best == entries_.size() || e.due < entries_[best].due ||
          (e.due == entries_[best].due && e.order < entries_[best].order))
        best = i;
    }
    if (best == entries_.size()) break;
    Entry& e = entries_[best];
    Component* c = e.owner.get();
    std::function<void()> action = e.action;
    const std::string name = e.name;
    if (e.period > 0.0) {
      e.due += e.period;
      e.order = nextOrder_++;
    } else {
      e.cancelled = true;
    }
    // Timers fire whether or not their component is enabled or its object active;
    // only destruction (or cancelling) stops them.
    if (action) {
      // The action may destroy its component: the weak reference tells.
      const Ref<Component> owner = e.owner;
      auto who = [&] {
        const Component* o = owner.get();
        return o ? o->object().path() + ": " + o->typeName() : std::string("a destroyed component");
      };
      try {
        action();
      } catch (const std::exception& ex) {
        logError(who(), " timer '", name, "' failed: ", ex.what());
      } catch (...) {
        logError(who(), " timer '", name, "' failed");
      }
    } else if (!c->call(name)) {
      logWarning(c->object().path(), ": no operation '", name, "' on ", c->typeName(), " for a timer");
    }
  }
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const Entry& e) { return e.cancelled || !e.owner; }),
                 entries_.end());
}

}  // namespace engine
