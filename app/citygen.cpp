// Builds the city content into a data folder: the game scene, its meshes, the
// map picture and the stop icons. Run by the build; deterministic.
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bus/bus_registration.hpp"
#include "content/city_mesh.hpp"
#include "content/city_scene.hpp"
#include "content/game_scene.hpp"
#include "content/game_scene_checks.hpp"
#include "content/startup_scenes.hpp"
#include "content/validator.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/engine.hpp"
#include "engine/resources.hpp"
#include "engine/registry.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene_file.hpp"
#include "road/bus_line_controller.hpp"
#include "maps/maps_registration.hpp"
#include "missions/mission_registration.hpp"
#include "play/game_sounds.hpp"
#include "play/play_registration.hpp"
#include "road/road_registration.hpp"
#include "ui/scene_helper_registration.hpp"
#include "ui/ui_registration.hpp"
#include "vehicle/vehicle_registration.hpp"

namespace fs = std::filesystem;

namespace {
// Numbers that came from floats get the fewest digits that read back as the same
// float ("0.6", not "0.6000000238418579"): the game parses the scene at every
// launch, and long numbers are most of its cost. A double that no float equals
// keeps all its digits.
void shortenFloats(engine::Json& j) {
  // For an object the loop visits the values and not the keys, and the references let each number
  // be replaced in place at any depth.
  if (j.is_structured()) {
    for (auto& v : j) shortenFloats(v);
    return;
  }
  // Integers, strings, booleans and nulls leave here unchanged.
  if (!j.is_number_float()) return;
  const double d = j.get<double>();
  const float f = static_cast<float>(d);
  // NaN and infinity stop at the first test. The second compares exactly: a double 0.1 becomes a
  // float that reads back as 0.10000000149, so it is not equal and stays as it was.
  if (!std::isfinite(f) || static_cast<double>(f) != d) return;
  char buf[32];
  // Passing the float, not the double, is what makes to_chars pick the few digits. It writes no
  // terminating zero, so the text ends at the returned pointer.
  const auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
  double shortest = d;
  // Read back as a double so that dump prints the short form: the float 0.6 is held as
  // 0.60000002384, gives the text 0.6, and is stored as the double nearest 0.6, which still
  // converts to the same float. A whole 2.0 passes through the text 2 but stays a floating-point
  // value.
  std::from_chars(buf, end, shortest);
  j = shortest;
}

// The scene without indentation, replaced atomically.
bool writeGameScene(const engine::Scene& scene, const fs::path& path, std::string& error) {
  engine::Json j = engine::writeScene(scene);
  shortenFloats(j);
  const std::string text = j.dump() + "\n";
  // Beside the target, so the rename stays within one folder.
  const fs::path tmp = path.string() + ".tmp";
  {
    // Binary mode keeps the newline a single byte on every platform.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    // A failed open or write also shows up here, before the old scene is touched. The inner block
    // then closes the stream ahead of the rename.
    if (!out.flush()) {
      error = "cannot write " + tmp.string();
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) error = "cannot replace " + path.string() + ": " + ec.message();
  return !ec;
}
}  // namespace

// Returns 2 for a bad command line, 1 for content errors or a failed write, and 0 on success.
int main(int argc, char** argv) {
  std::string out;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An --out with nothing after it falls through to the usage message; if it is given twice, the
    // last one wins.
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
  auto& reg = engine.registry();
  registerRoadComponents(reg);
  registerMissionComponents(reg);
  registerMapsComponents(reg);
  vehicle::registerVehicleComponents(reg);
  registerUiComponents(reg);
  registerSceneHelperComponents(reg);
  registerPlayComponents(reg);
  registerBusComponents(reg);

  const content::CityLayout layout = content::buildCityLayout();
  engine::Scene scene("GameScene");
  content::GameScene game = content::buildGameScene(scene, layout);
  // Refers into game, which has to outlive it.
  const content::CityScene& city = game.city;

  // Bad content fails the build, each error naming its object and rule.
  std::vector<ContentError> errors = validateCity(scene);
  // Both validators run before anything is reported, so one run lists the errors of both.
  for (auto& e : content::validateGameContent(scene)) errors.push_back(std::move(e));
  for (const auto& e : errors) std::fprintf(stderr, "citygen: %s\n", e.text().c_str());
  // Returns before the folders are cleared below, so rejected content leaves the previous output
  // in place.
  if (!errors.empty()) {
    std::fprintf(stderr, "citygen: %zu content errors; nothing written\n", errors.size());
    return 1;
  }

  std::error_code ec;
  // Mesh files of an earlier city would linger beside the new ones.
  for (const char* d : {"meshes/city", "meshes/bus", "meshes/traffic"}) fs::remove_all(fs::path(out) / d, ec);
  // Folders that already exist are fine. Scenes and textures were not cleared above, so files
  // there are replaced by name only.
  for (const char* d : {"scenes", "meshes/city", "meshes/bus", "meshes/traffic", "textures"}) fs::create_directories(fs::path(out) / d, ec);
  std::string error;
  // Copies shared pointers, not the mesh data.
  std::vector<std::shared_ptr<engine::Mesh>> meshes = city.meshes;
  meshes.insert(meshes.end(), game.meshes.meshes.begin(), game.meshes.meshes.end());
  for (const auto& m : meshes)
    if (!m->saveFile((fs::path(out) / "meshes" / (m->name + ".mesh")).string(), &error)) {
      std::fprintf(stderr, "citygen: %s\n", error.c_str());
      return 1;
    }
  for (const auto& t : game.textures)
    if (!t->savePng((fs::path(out) / "textures" / (t->name() + ".png")).string())) {
      std::fprintf(stderr, "citygen: cannot write texture %s\n", t->name().c_str());
      return 1;
    }
  // Written after meshes and textures, so a failure there returns with the old scene file still in
  // place.
  if (!writeGameScene(scene, fs::path(out) / "scenes" / "GameScene.json", error)) {
    std::fprintf(stderr, "citygen: %s\n", error.c_str());
    return 1;
  }
  if (!sounds::writeClipFiles(out, engine::AudioSystem::kSampleRate, error)) {
    std::fprintf(stderr, "citygen: %s\n", error.c_str());
    return 1;
  }
  if (!content::writeStartupContent(out, error)) {
    std::fprintf(stderr, "citygen: %s\n", error.c_str());
    return 1;
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Quiet drops only this summary; errors are still printed.
  if (!quiet) {
    std::printf("citygen: %zu waypoints, %zu stops, %zu lines, %zu traffic lights, %zu buildings\n",
                layout.waypoints.size(), layout.stops.size(), layout.lines.size(), layout.lights.size(),
                layout.buildings.size());
    std::printf("citygen: %zu objects, %zu meshes, %zu city triangles, %zu bus and passenger triangles, %.2f s\n",
                scene.objects().size(), meshes.size(), city.triangles, game.meshes.triangles, secs);
    // One index serves both lists, so the scene's bus lines must be in the layout's order and no
    // more numerous.
    for (size_t i = 0; i < city.lines->listOfBusLine.size(); ++i) {
      const auto& l = city.lines->listOfBusLine[i];
      std::printf("  line %zu %-18s type %d difficulty %d: %d stops, %.2f km\n", i, layout.lines[i].name.c_str(),
                  int(l.lineType), int(l.lineDifficulty), l.busStopCount, l.lineLengthKM);
    }
  }
  return 0;
}
