// missiongen: writes every bus's mission files from the city scene's bus lines.
//   missiongen [--data-dir DIR] [--scene NAME] [--out DIR] [--quiet]
// Files go to <out>/Assets/Resources/Missions/<BUS>/<n>.txt (out: the working
// directory unless given). The city and the written files are validated; any
// error names the object and fails the run.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/setup.hpp"
#include "content/validator.hpp"
#include "engine/engine.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/scene_file.hpp"
#include "engine/scene_manager.hpp"
#include "engine/settings_store.hpp"
#include "missions/bus_roster.hpp"
#include "missions/mission_generator.hpp"
#include "missions/vehicle_config.hpp"
#include "road/bus_line_controller.hpp"

namespace fs = std::filesystem;

namespace {

// Returns 2 so that a wrong command line can be told from a failed run, which returns 1.
int usage() {
  std::fprintf(stderr, "usage: missiongen [--data-dir DIR] [--scene NAME] [--out DIR] [--quiet]\n");
  return 2;
}

int fail(const std::string& msg) {
  std::fprintf(stderr, "missiongen: %s\n", msg.c_str());
  return 1;
}

// Prints each error under the name of the stage that found it and returns an exit code. Zero means
// no errors, so callers can use the result directly as a condition.
int report(const std::vector<ContentError>& errors, const char* what) {
  for (const ContentError& e : errors) std::fprintf(stderr, "missiongen: %s: %s\n", what, e.text().c_str());
  return errors.empty() ? 0 : 1;
}

std::string exeDir(const char* argv0) {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  // The /proc link gives the executable's real location even when it was started through PATH.
  // Without it, argv[0] is resolved against the working directory.
  if (ec) p = fs::absolute(argv0, ec);
  return p.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir, out, sceneName = "GameScene";
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--data-dir" && i + 1 < argc)
      dataDir = argv[++i];
    else if (a == "--scene" && i + 1 < argc)
      sceneName = argv[++i];
    else if (a == "--out" && i + 1 < argc)
      out = argv[++i];
    else if (a == "--quiet")
      quiet = true;
    else
      return usage();
  }
  // The default is the data folder beside the executable's own folder: /x/build/missiongen reads
  // /x/build/../data.
  if (dataDir.empty()) dataDir = (fs::path(exeDir(argv[0])) / ".." / "data").string();
  if (out.empty()) out = fs::current_path().string();
  // The name becomes part of a file path below, so it is checked before the path is built.
  if (!engine::Resources::safeName(sceneName)) return fail("scene name '" + sceneName + "' is not a plain name");
  const fs::path scenePath = fs::path(dataDir) / "scenes" / (sceneName + ".json");

  auto& e = engine::Engine::get();
  e.settings().open("");  // never touch a player's progress
  e.resources().setDataDir(dataDir);
  registerAllComponents(e.registry());
  // The scene manager takes ownership; the reference below is valid only while this scene stays
  // the active one.
  e.scenes().setActive(std::make_unique<engine::Scene>(sceneName));
  engine::Scene& scene = *e.activeScene();
  try {
    engine::loadSceneFile(scene, scenePath.string());
  } catch (const std::exception& ex) {
    // Loading reports trouble by throwing; here it becomes a message and exit code 1.
    return fail(ex.what());
  }
  // The city is checked before the generator runs, so no mission files are written from lines that
  // fail validation.
  if (report(validateCity(scene), "city")) return 1;

  // The scene's generator when it has one; otherwise one over its lines and buses.
  MissionGenerator* gen = scene.findComponent<MissionGenerator>(true);
  if (!gen) {
    gen = &scene.createObject("MissionGenerator").addComponent<MissionGenerator>();
    // A generator made here has nothing filled in from a scene file, so its bus lines and buses
    // are supplied by hand.
    gen->busLineController = scene.findComponent<BusLineController>(true);
    auto buses = scene.findComponents<VehicleConfig>(true);
    // PACK entries are dropped from this fallback list, so no missions are generated for them. A
    // generator found in the scene keeps its list as it is.
    std::erase_if(buses, [](VehicleConfig* v) { return v->vehiclePrefabName == VehiclePrefabNames::PACK; });
    // Sorting by enum value makes the order independent of how the scene lists its objects;
    // configurations with equal values keep the order they were found in.
    std::stable_sort(buses.begin(), buses.end(),
                     [](auto* a, auto* b) { return a->vehiclePrefabName < b->vehiclePrefabName; });
    if (buses.empty()) {
      // No garage in this scene yet: the roster's buses, as the garage authors them.
      for (const BusRosterEntry& r : busRoster()) {
        VehicleConfig& v = scene.createObject(vehiclePrefabName(r.bus)).addComponent<VehicleConfig>();
        v.vehiclePrefabName = r.bus;
        v.vehicleName = r.vehicleName;
        v.vehicleDifficulty = r.vehicleDifficulty;
        v.lineType = r.lineType;
        v.vehicleSeed = r.vehicleSeed;
        // The component belongs to the scene object just created; the list only points to it.
        buses.push_back(&v);
      }
    }
    for (VehicleConfig* v : buses) gen->listOfVehicleConfig.emplace_back(v);
  }
  // Set for a found generator as well as a new one, so --out overrides whatever root the scene
  // gave.
  gen->outputRoot = out;
  if (!gen->GenerateAllMissions()) {
    for (const std::string& err : gen->errors()) std::fprintf(stderr, "missiongen: %s\n", err.c_str());
    return 1;
  }
  const fs::path missions = fs::path(out) / "Assets" / "Resources" / "Missions";
  // The check runs after generation, so a failure here returns 1 with the written files still on
  // disk.
  if (report(validateMissionFiles(scene, missions.string()), "missions")) return 1;

  if (!quiet)
    for (const auto& ref : gen->listOfVehicleConfig) {
      const VehicleConfig& v = *ref;
      // The expected count grows by ten with each difficulty step: value 0 wants 10 files, value 2
      // wants 30. A bus with fewer is marked SHORT in the listing, but the exit code stays 0.
      const int wanted = static_cast<int>(v.vehicleDifficulty) * 10 + 10;
      std::printf("missiongen: %-22s %-15s %2d files (catalogue %d)%s\n", vehiclePrefabName(v.vehiclePrefabName).c_str(),
                  v.lineType == LineType::municipal ? "municipal" : "inter_municipal", v.indexMission, wanted,
                  v.indexMission < wanted ? "  SHORT" : "");
    }
  return 0;
}
