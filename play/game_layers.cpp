#include "play/game_layers.hpp"

#include "engine/layers.hpp"

void defineGameLayers(engine::LayerTable& layers) {
  layers.define(game_layers::kTraffic, "Traffic");
  layers.define(game_layers::kWaypoints, "Waypoints");
  layers.setCollide(game_layers::kTraffic, game_layers::kWaypoints, false);
}
