/*
 * Tells the scene manager which scenes exist and picks the one to start with. Two scenes are built
 * by code, and each .json file in the data folder's scenes directory adds one named after the
 * file, so GameScene.json becomes "GameScene".
 */
#include <filesystem>

#include "app/setup.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/lighting.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "vehicle/vehicle_test_scene.hpp"

namespace {
// A small scene for checking that the engine and a window run without the city.
void buildPlaceholder(engine::Scene& s) {
  auto& root = s.createObject("Placeholder");
  root.transform().setPosition({0, 0, 0});
  auto& cam = s.createObject("Camera");
  cam.transform().setPosition({0, 4, -9});
  cam.transform().lookAt({0, 0.5f, 0});
  cam.addComponent<engine::Camera>().isMain = true;
  s.createObject("Sun").transform().setEulerAngles({50, 30, 0});
  s.findObject("Sun")->addComponent<engine::DirectionalLight>();
  // The boxes are children of a root at the origin, so their local positions are world positions
  // too.
  auto box = [&](const char* name, engine::Vec3 pos, engine::Vec3 scale, engine::Color c) {
    auto& o = s.createObject(name, &root.transform());
    o.transform().setLocalPosition(pos);
    o.transform().setLocalScale(scale);
    auto& r = o.addComponent<engine::MeshRenderer>();
    r.mesh = engine::Mesh::box();
    // Each box gets its own material because the colour is stored there; a shared one would paint
    // them all alike.
    r.materials = {std::make_shared<engine::Material>()};
    r.materials[0]->color = c;
  };
  // The ground is 0.1 thick and centred at -0.05, which puts its top at height 0; the other boxes
  // sit at half their own height to rest on it.
  box("Ground", {0, -0.05f, 0}, {30, 0.1f, 30}, {0.43f, 0.61f, 0.29f, 1});
  box("Red", {-2.5f, 0.5f, 0}, {1, 1, 1}, {0.85f, 0.2f, 0.15f, 1});
  box("Yellow", {0, 0.75f, 1}, {1.5f, 1.5f, 1.5f}, {0.95f, 0.75f, 0.15f, 1});
  box("Blue", {2.5f, 0.5f, 0}, {1, 1, 1}, {0.2f, 0.4f, 0.85f, 1});
}
}  // namespace

void registerScenes(engine::SceneManager& scenes, const std::string& dataDir) {
  scenes.addScene("Placeholder", buildPlaceholder);
  scenes.addScene("VehicleTest", vehicle::buildVehicleTestScene);
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir = fs::path(dataDir) / "scenes";
  // With the error code, a missing folder throws nothing and leaves just the code-built scenes.
  if (fs::is_directory(dir, ec))
    for (auto& e : fs::directory_iterator(dir, ec))
      if (e.path().extension() == ".json") scenes.addSceneFile(e.path().stem().string(), e.path().string());
}

std::string defaultSceneName(const engine::SceneManager& scenes) {
  // The real start: splash, loading screen, then the game scene.
  return scenes.has("Splash") ? "Splash" : "GameScene";
}
