#pragma once
// The whole game scene: the city, the buses in the garage, the passengers at
// the stops, the garage menu, the HUD and panels, the main camera and the
// scene-wide controllers, wired to each other.
#include <memory>
#include <vector>

#include "content/city_scene.hpp"
#include "content/game_scene_kit.hpp"
#include "content/hud_kit.hpp"

namespace content {

struct GameScene {
  CityScene city;
  MeshList meshes;                  // the buses' and passengers' meshes
  std::vector<std::shared_ptr<engine::Texture>> textures;  // map, icons, UI pictures
  std::vector<engine::SceneObject*> buses;  // catalogue order
};

GameScene buildGameScene(engine::Scene& scene, const CityLayout& layout);

}  // namespace content
