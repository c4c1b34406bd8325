#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/ref.hpp"

namespace engine {

class Component;

// Named timers of all components of a scene, on the scaled game clock.
class TimerQueue {
 public:
  void add(Component& owner, const std::string& name, double due, double period,
           std::function<void()> action);
  void cancel(const Component& owner, const std::string& name);
  void cancelAll(const Component& owner);
  bool pending(const Component& owner, const std::string& name) const;
  // Fires every timer due at `now`, earliest first (ties in the order they were
  // set); a repeating timer may fire several times in one long frame.
  void fireDue(double now);
  size_t size() const;
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    Ref<Component> owner;
    const Component* ownerKey;
    std::string name;
    double due;
    double period;  // <= 0: once
    uint64_t order;
    std::function<void()> action;
    bool cancelled = false;
  };
  std::vector<Entry> entries_;
  uint64_t nextOrder_ = 0;
};

}  // namespace engine
