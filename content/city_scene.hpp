#pragma once
// Turns the city layout into scene objects with the game's components. Later
// builders (buses in the garage, passengers, menus, HUD) add to the same scene
// and find what they need through CityScene.
#include <memory>
#include <string>
#include <vector>

#include "content/city_layout.hpp"
#include "engine/scene.hpp"

class Waypoint;
class BusStop;
class BusLineController;
namespace engine {
class Mesh;
class Texture;
}  // namespace engine

namespace content {

struct CityScene {
  engine::SceneObject* trafficSystem = nullptr;
  std::vector<Waypoint*> waypoints;  // by layout id
  std::vector<BusStop*> stops;       // by layout stop index
  BusLineController* lines = nullptr;
  engine::SceneObject* garage = nullptr;
  // Mesh assets made for the scene, by name; the tool writes each as meshes/NAME.json.
  std::vector<std::shared_ptr<engine::Mesh>> meshes;
  size_t triangles = 0;
};

// The map picture and icons the minimap uses; registered by name so the scene
// refers to textures/NAME.png.
struct MapTextures {
  std::shared_ptr<engine::Texture> map, stopIcon, stopDoneIcon;
};
MapTextures makeMapTextures(const CityLayout& c);

CityScene buildCityScene(engine::Scene& scene, const CityLayout& c);

}  // namespace content
