#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace engine {

// Names of the object layers (0..31). Index 0 is "Default"; the game names the
// others at start-up. Scene files may give a layer by index or by name.
class LayerTable {
 public:
  static constexpr int kCount = 32;
  LayerTable() { clear(); }

  // False when the index is out of range or another layer already has the name.
  bool define(int index, const std::string& name);
  // -1 when no layer has this name.
  int index(const std::string& name) const;
  // "" for an unnamed or out-of-range index.
  const std::string& name(int index) const;
  static bool valid(int index) { return index >= 0 && index < kCount; }

  // Which layers' colliders meet in the physics; every pair does at first. A physics
  // world starts from this matrix when its scene is made.
  void setCollide(int a, int b, bool collide);
  bool collide(int a, int b) const { return valid(a) && valid(b) && ((meets_[size_t(a)] >> b) & 1u); }
  // Bit n of entry m: layers m and n meet.
  const std::array<uint32_t, kCount>& collisionMasks() const { return meets_; }

  void clear();

 private:
  std::array<std::string, kCount> names_;
  std::array<uint32_t, kCount> meets_;
};

}  // namespace engine
