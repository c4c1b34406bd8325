#include "ui/set_layer.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"

void SetLayer::onStart() {
  const int layer = engine::Engine::get().layers().index(layerName);
  if (layer < 0) {
    // An unknown name is a content slip: say so and leave the layers alone.
    engine::logWarning(object().path(), ": no layer named '", layerName, "'");
    return;
  }
  object().setLayer(layer);
  if (!changeChildren) return;
  for (engine::Transform* c : transform().children()) c->object().setLayer(layer);
}
