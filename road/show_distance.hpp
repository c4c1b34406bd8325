#pragma once
#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class SceneObject;
}

// Keeps the distance from its object to `other`, for inspection while authoring.
class ShowDistance : public engine::Component {
 public:
  float distance = 0.f;               // world units
  // May be empty. Held as a checked handle (stored like a transform reference) so
  // a destroyed target reads as empty instead of dangling.
  engine::Ref<engine::SceneObject> other;

  void onFrame() override;
};
