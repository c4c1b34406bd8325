#pragma once
#include <array>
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
  void clear();

 private:
  std::array<std::string, kCount> names_;
};

}  // namespace engine
