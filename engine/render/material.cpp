/*
 * Stores named colours, routing kMainColor to the public color field so the map never holds a
 * second copy of it.
 */
#include "engine/render/material.hpp"

namespace engine {

void Material::setColor(const std::string& property, const Color& c) {
  if (property == kMainColor)
    color = c;
  else
    colors_[property] = c;
}

Color Material::getColor(const std::string& property) const {
  if (property == kMainColor) return color;
  auto it = colors_.find(property);
  // Unknown names read as opaque black.
  return it == colors_.end() ? Color(0.f, 0.f, 0.f, 1.f) : it->second;
}

bool Material::hasColor(const std::string& property) const {
  return property == kMainColor || colors_.count(property) > 0;
}

}  // namespace engine
