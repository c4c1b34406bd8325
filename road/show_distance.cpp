/*
 * Measures the distance to other every frame; while other is empty, the last value stays.
 */
#include "road/show_distance.hpp"

#include "engine/scene_object.hpp"
#include "engine/transform.hpp"

void ShowDistance::onFrame() {
  if (engine::SceneObject* o = other.get()) distance = glm::distance(transform().position(), o->transform().position());
}
