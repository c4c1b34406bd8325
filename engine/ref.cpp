#include "engine/ref.hpp"

namespace engine {

HandleTable& HandleTable::shared() {
  // Never destroyed: objects held by other process-wide statics (the engine's
  // scenes) release their handles during exit, after a plain static would be gone.
  static HandleTable* table = new HandleTable;
  return *table;
}

Handle HandleTable::acquire(void* target) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  slots_[index].target = target;
  ++live_;
  return {index, slots_[index].generation};
}

void HandleTable::release(Handle h) {
  if (!alive(h)) return;
  Slot& s = slots_[h.index];
  s.target = nullptr;
  ++s.generation;
  free_.push_back(h.index);
  --live_;
}

}  // namespace engine
