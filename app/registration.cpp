/*
 * Fills the component registry with one call per area of the game and then defines the layers;
 * main runs it before scenes are registered or loaded.
 */
#include "app/setup.hpp"
#include "bus/bus_registration.hpp"
#include "engine/engine.hpp"
#include "maps/maps_registration.hpp"
#include "missions/mission_registration.hpp"
#include "play/game_layers.hpp"
#include "play/play_registration.hpp"
#include "road/road_registration.hpp"
#include "ui/scene_helper_registration.hpp"
#include "ui/ui_registration.hpp"
#include "vehicle/vehicle_registration.hpp"

void registerAllComponents(engine::Registry& r) {
  engine::registerEngineComponents(r);
  vehicle::registerVehicleComponents(r);
  registerRoadComponents(r);
  registerMissionComponents(r);
  registerMapsComponents(r);
  registerPlayComponents(r);
  registerBusComponents(r);
  registerSceneHelperComponents(r);
  registerUiComponents(r);
  // The layers go to the global engine, whichever registry was passed in.
  defineGameLayers(engine::Engine::get().layers());
}
