// Scene files from arbitrary text, built with every component the game
// registers: the only way out is the scene-file error, and a failed build
// leaves the scene as it was.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/setup.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/scene_file.hpp"
#include "engine/scene_manager.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::setLogLevel(engine::LogLevel::error);
  registerAllComponents(engine::Engine::get().registry());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& e = engine::Engine::get();
  e.reset();
  e.scenes().setActive(std::make_unique<engine::Scene>("fuzz"));
  engine::Scene& scene = *e.activeScene();
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    engine::buildScene(scene, engine::parseSceneText(text, "fuzz.json"));
  } catch (const engine::SceneFileError&) {
    if (!scene.objects().empty()) std::abort();  // a failed build leaves nothing behind
    return 0;
  }
  // Built: a frame runs over it.
  e.frame(0.02);
  e.reset();
  return 0;
}
