#pragma once
// Base of every collider. A collider marked as trigger reports crossings to the
// components of its object through onTriggerEnter / onTriggerLeave.
#include "engine/component.hpp"
#include "engine/scene_object.hpp"

namespace engine {

class Collider : public Component {
 public:
  bool isTrigger = false;

  // The other side of a trigger callback is identified by its object and tag.
  const std::string& tag() const { return object().tag(); }
};

}  // namespace engine
