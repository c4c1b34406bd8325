#include <filesystem>

#include "app/setup.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"

namespace {
// A small scene for checking that the engine runs before the game scenes exist.
void buildPlaceholder(engine::Scene& s) {
  auto& root = s.createObject("Placeholder");
  root.transform().setPosition({0, 0, 0});
}
}  // namespace

void registerScenes(engine::SceneManager& scenes, const std::string& dataDir) {
  scenes.addScene("Placeholder", buildPlaceholder);
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir = fs::path(dataDir) / "scenes";
  if (fs::is_directory(dir, ec))
    for (auto& e : fs::directory_iterator(dir, ec))
      if (e.path().extension() == ".json") scenes.addSceneFile(e.path().stem().string(), e.path().string());
}

std::string defaultSceneName(const engine::SceneManager& scenes) {
  return scenes.has("GameScene") ? "GameScene" : "Placeholder";
}
