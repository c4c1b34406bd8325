// Builds the city content into a data folder: the game scene, its meshes, the
// map picture and the stop icons. Run by the build; deterministic.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "content/city_mesh.hpp"
#include "content/city_scene.hpp"
#include "engine/engine.hpp"
#include "engine/resources.hpp"
#include "engine/registry.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene_file.hpp"
#include "road/bus_line_controller.hpp"
#include "road/road_registration.hpp"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  std::string out;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--quiet") quiet = true;
    else {
      std::fprintf(stderr, "usage: citygen --out DATA_DIR [--quiet]\n");
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "citygen: --out DATA_DIR is required\n");
    return 2;
  }
  const auto t0 = std::chrono::steady_clock::now();
  auto& engine = engine::Engine::get();
  engine.resources().setDataDir(out);
  engine::registerEngineComponents(engine.registry());
  registerRoadComponents(engine.registry());

  const content::CityLayout layout = content::buildCityLayout();
  engine::Scene scene("GameScene");
  content::CityScene city = content::buildCityScene(scene, layout);

  std::error_code ec;
  for (const char* d : {"scenes", "meshes/city", "textures"}) fs::create_directories(fs::path(out) / d, ec);
  std::string error;
  for (const auto& m : city.meshes)
    if (!content::writeMeshFile(*m, (fs::path(out) / "meshes" / (m->name + ".json")).string(), &error)) {
      std::fprintf(stderr, "citygen: %s\n", error.c_str());
      return 1;
    }
  content::MapTextures tex = content::makeMapTextures(layout);
  for (const auto& t : {tex.map, tex.stopIcon, tex.stopDoneIcon})
    if (!t->savePng((fs::path(out) / "textures" / (t->name() + ".png")).string())) {
      std::fprintf(stderr, "citygen: cannot write texture %s\n", t->name().c_str());
      return 1;
    }
  if (!engine::saveSceneFile(scene, (fs::path(out) / "scenes" / "GameScene.json").string(), &error)) {
    std::fprintf(stderr, "citygen: %s\n", error.c_str());
    return 1;
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!quiet) {
    std::printf("citygen: %zu waypoints, %zu stops, %zu lines, %zu traffic lights, %zu buildings\n",
                layout.waypoints.size(), layout.stops.size(), layout.lines.size(), layout.lights.size(),
                layout.buildings.size());
    std::printf("citygen: %zu objects, %zu meshes, %zu triangles, %.2f s\n", scene.objects().size(),
                city.meshes.size(), city.triangles, secs);
    for (size_t i = 0; i < city.lines->listOfBusLine.size(); ++i) {
      const auto& l = city.lines->listOfBusLine[i];
      std::printf("  line %zu %-18s type %d difficulty %d: %d stops, %.2f km\n", i, layout.lines[i].name.c_str(),
                  int(l.lineType), int(l.lineDifficulty), l.busStopCount, l.lineLengthKM);
    }
  }
  return 0;
}
