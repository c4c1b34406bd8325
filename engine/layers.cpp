/*
 * Holds 32 layer names beside a matrix of one 32-bit mask per layer. Changes check their indices
 * first, and setCollide writes both halves, which keeps the matrix symmetric. Before storing a
 * name, define looks it up, so no two layers share one, though several may be unnamed.
 */
#include "engine/layers.hpp"

namespace engine {

void LayerTable::clear() {
  for (auto& n : names_) n.clear();
  names_[0] = "Default";
  meets_.fill(0xffffffffu);
}

void LayerTable::setCollide(int a, int b, bool collide) {
  if (!valid(a) || !valid(b)) return;
  if (collide) {
    meets_[size_t(a)] |= 1u << b;
    meets_[size_t(b)] |= 1u << a;
  } else {
    // With a = 3 and b = 5, mask 3 loses bit 5 and mask 5 loses bit 3.
    meets_[size_t(a)] &= ~(1u << b);
    meets_[size_t(b)] &= ~(1u << a);
  }
}

bool LayerTable::define(int i, const std::string& name) {
  if (!valid(i)) return false;
  if (!name.empty()) {
    const int other = index(name);
    if (other >= 0 && other != i) return false;
  }
  names_[static_cast<size_t>(i)] = name;
  return true;
}

int LayerTable::index(const std::string& name) const {
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (names_[static_cast<size_t>(i)] == name) return i;
  return -1;
}

const std::string& LayerTable::name(int i) const {
  static const std::string none;
  return valid(i) ? names_[static_cast<size_t>(i)] : none;
}

}  // namespace engine
