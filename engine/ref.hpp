#pragma once
// Checked handles: a Ref reads as empty once its target is destroyed.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct Handle {
  uint32_t index = 0;  // 0 is never a live slot
  uint32_t generation = 0;
  bool operator==(const Handle&) const = default;
};

// Process-wide slot table. Slots are reused with a new generation, so a stale
// handle can never name a newer object.
class HandleTable {
 public:
  static HandleTable& shared();
  Handle acquire(void* target);
  void release(Handle h);
  bool alive(Handle h) const {
    return h.index != 0 && h.index < slots_.size() && slots_[h.index].generation == h.generation &&
           slots_[h.index].target != nullptr;
  }
  size_t liveCount() const { return live_; }

 private:
  struct Slot {
    void* target = nullptr;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots_{1};
  std::vector<uint32_t> free_;
  size_t live_ = 0;
};

// Base of everything a Ref can point at (scene objects, components).
class Tracked {
 public:
  Tracked() : handle_(HandleTable::shared().acquire(this)) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() { HandleTable::shared().release(handle_); }
  Handle handle() const { return handle_; }

 private:
  Handle handle_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target), handle_(target ? target->handle() : Handle{}) {}
  template <class U>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return (ptr_ && HandleTable::shared().alive(handle_)) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { *this = Ref(); }

 private:
  T* ptr_ = nullptr;
  Handle handle_{};
};

}  // namespace engine
