/*
 * Names four object layers in the given table, then keeps traffic from meeting waypoints and
 * boarding volumes from meeting ground.
 */
#include "play/game_layers.hpp"

#include "engine/layers.hpp"

void defineGameLayers(engine::LayerTable& layers) {
  using namespace game_layers;
  layers.define(kTraffic, "Traffic");
  layers.define(kWaypoints, "Waypoints");
  layers.define(kBoarding, "Boarding");
  layers.define(kGround, "Ground");
  layers.setCollide(kTraffic, kWaypoints, false);
  layers.setCollide(kBoarding, kGround, false);
}
