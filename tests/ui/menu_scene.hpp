/*
 * Test fixture that puts the main menu into a hand-built scene, so a test can drive it frame by
 * frame and read the outcome back from widgets and objects. SetUp writes the mission files and
 * calls build, which resets the engine and the route state, then creates the city, the buses and
 * the menu in that order. No frame has run when a test body starts, so a test can still change the
 * scene before its first call to frame. The raw pointers refer to objects in the active scene, and
 * a further build replaces them.
 */
#pragma once
// A small garage and city built in code: waypoints with stops, one bus line,
// four buses in the vehicle manager, the carousel, the planner's panels, the
// mission run controller and the main camera. Mission files are written to a
// fresh data folder; settings live in memory.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/settings_store.hpp"
#include "engine/widgets/canvas.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/layout_rect.hpp"
#include "engine/widgets/selectable.hpp"
#include "engine/widgets/text.hpp"
#include "missions/vehicle_config.hpp"
#include "play/game_controller.hpp"
#include "road/bus_line_controller.hpp"
#include "road/bus_stop.hpp"
#include "road/path_finder.hpp"
#include "road/waypoint.hpp"
#include "ui/camera_menu_controller.hpp"
#include "ui/main_menu_controller.hpp"
#include "vehicle/follow_camera.hpp"
#include "vehicle/vehicle_manager.hpp"

namespace menutest {

using engine::SceneObject;
using engine::Vec3;

// Shared start position of the three single buses. The articulated set stands elsewhere, so a test
// can tell whether a bus has been moved to or from the garage.
inline const Vec3 kGaragePos{1000.f, 0.f, 1000.f};

struct MenuScene : ::testing::Test {
  engine::Scene* scene = nullptr;
  std::filesystem::path dataDir;
  MainMenuController* menu = nullptr;
  GameController* game = nullptr;
  vehicle::VehicleManager* manager = nullptr;
  engine::Camera* camera = nullptr;
  vehicle::FollowCamera* follow = nullptr;
  engine::LayoutRect* viewport = nullptr;
  engine::LayoutRect* strip = nullptr;
  engine::Toggle* handBrake = nullptr;
  SceneObject* menuUI = nullptr;
  SceneObject* stopPoints = nullptr;
  // Keyed by waypoint id, 1 to 6. The stops map has just the ids that carry a stop: 1, 3, 5 and 6.
  std::map<int, Waypoint*> wp;
  std::map<int, BusStop*> stops;
  std::map<std::string, SceneObject*> buttons, buses;
  SceneObject* articulatedSet = nullptr;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder name contains suite and test name, so tests running side by side don't overwrite
    // each other's missions. Removing it first clears what an aborted run may have left behind.
    dataDir = std::filesystem::temp_directory_path() /
              ("stopline_ui_" + std::string(info->test_suite_name()) + "_" + info->name());
    std::filesystem::remove_all(dataDir);
    // Urban: three missions; school: one; travel red: none.
    writeMission("URBAN_NEW_YORK_BUS", 0, {1, 3, 5}, {1, 0, 1});
    // Waypoints 2 and 4 have no bus stop in buildCity, so this mission mixes stations that have a
    // stop name with stations that have none.
    writeMission("URBAN_NEW_YORK_BUS", 1, {3, 2, 4, 5}, {1, 1, 1, 1});
    writeMission("URBAN_NEW_YORK_BUS", 2, {1, 5}, {1, 1});
    writeMission("SCHOOL_BUS", 0, {3, 5}, {1, 1});
    writeMission("ARTICULATED_MOTOR_BUS", 0, {1, 3}, {1, 1});
    build();
  }
  void TearDown() override {
    // Route state is static and would outlive the engine reset, so it is cleared separately before
    // the next test.
    PathFinder::resetRouteState();
    engine::Engine::get().reset();
    std::filesystem::remove_all(dataDir);
  }

  // Writes Missions/<bus>/<n>.txt, one comma-separated record per line. With ids {1, 3, 5} and on
  // {1, 0, 1} the file says StationsCount,3, then StationsList,1,3,5, and StationsEnabled,1,0,1,
  // with a trailing comma on both lists. The count comes from ids alone, so on must have the same
  // length. The stream closes when the function returns, so the file is complete by then.
  void writeMission(const std::string& bus, int n, const std::vector<int>& ids, const std::vector<int>& on) {
    std::filesystem::create_directories(dataDir / "Missions" / bus);
    std::ofstream f(dataDir / "Missions" / bus / (std::to_string(n) + ".txt"));
    f << "StationsCount," << ids.size() << "\nTotalDistance,0\nStationsList,";
    for (int id : ids) f << id << ",";
    f << "\nStationsEnabled,";
    for (int v : on) f << v << ",";
    f << "\nInvertedTrack,0,\nIndexBusLine,0\n";
  }

  // Everything but the first frame; `stored` goes under "LAST_SELECTED_VEHICLE".
  void build(const char* stored = nullptr) {
    // These statics survive an engine reset. Without setting them back, a test would start with
    // the route, stop count or game status that the previous one ended with.
    PathFinder::resetRouteState();
    GameController::totalStopPointsCount = 0;
    MainMenuController::gameStatus = GameStatus::main_menu;
    auto& eng = engine::Engine::get();
    eng.reset();
    eng.settings().open("");
    eng.resources().setDataDir(dataDir.string());
    // Has to come after the reset and after the store is opened, and before the menu exists, so
    // that the menu finds the value whenever it first looks.
    if (stored) eng.settings().setString(MainMenuController::kLastSelectedVehicle, stored);
    eng.scenes().setActive(std::make_unique<engine::Scene>("GameScene"));
    scene = eng.activeScene();
    // The maps still point into the scene that was just replaced. Clearing them prevents a second
    // build in the same test from leaving stale entries.
    wp.clear();
    stops.clear();
    buttons.clear();
    buses.clear();
    buildCity();
    buildBuses();
    buildMenu();
  }
  void frame() { engine::Engine::get().frame(1.0 / 60.0); }

  void buildCity() {
    auto& ts = scene->createObject("TrafficSystem");
    // Indexed by waypoint id, so entry 0 is just padding. An empty name means that the waypoint
    // gets no stop.
    const char* names[] = {"", "West Gate", "", "Elm St._Market", "", "Oak St", "Harbour"};
    for (int id = 1; id <= 6; ++id) {
      auto& o = scene->createObject(Waypoint::nameForId(id), &ts.transform());
      o.transform().setPosition({id * 50.f, 0.f, 0.f});
      wp[id] = &o.addComponent<Waypoint>();
      // The waypoint is already in wp here, so one without a stop is still part of the line.
      if (!*names[id]) continue;
      auto& s = scene->createObject("Stop" + std::to_string(id));
      s.transform().setPosition({id * 50.f, 0.f, 6.f});
      auto& bs = s.addComponent<BusStop>();
      // The name is padded on purpose: id 1 is stored as "  West Gate ", so text shown without
      // trimming differs from the plain name.
      bs.busStopName = std::string("  ") + names[id] + " ";
      auto& spawn = scene->createObject(BusStop::kSpawnPointName, &s.transform());
      // Local to the stop: for id 3, at (150, 0, 6), the spawn point lies at (150, 0.5, 3),
      // between the stop and its waypoint, and is turned by 90 degrees.
      spawn.transform().setLocalPosition({0.f, 0.5f, -3.f});
      spawn.transform().setLocalEulerAngles({0.f, 90.f, 0.f});
      auto& sign = scene->createObject(BusStop::kUpStopSignName, &s.transform());
      bs.stopSign = &sign;
      wp[id]->busStop = &s;
      stops[id] = &bs;
    }
    auto& lines = scene->createObject("BusLines").addComponent<BusLineController>();
    lines.listOfBusLine[0].listOfWaypoints.clear();
    for (int id = 1; id <= 6; ++id) lines.listOfBusLine[0].listOfWaypoints.emplace_back(wp[id]);
  }

  // Builds a bare bus: no physics or wheels, just the pivot and a view 3 up and 9 back, under the
  // name CameraMenuController uses for its pivot. A null parent puts the bus at the top level.
  SceneObject& busModel(const std::string& name, engine::Transform* parent) {
    auto& bus = scene->createObject(name, parent);
    auto& pivot = scene->createObject(CameraMenuController::kPivotName, &bus.transform());
    auto& view = scene->createObject("View", &pivot.transform());
    view.transform().setLocalPosition({0.f, 3.f, -9.f});
    return bus;
  }

  void buildBuses() {
    auto& camObj = scene->createObject("Main Camera");
    camera = &camObj.addComponent<engine::Camera>();
    camera->isMain = true;
    follow = &camObj.addComponent<vehicle::FollowCamera>();
    auto& m = scene->createObject("VehicleManager");
    manager = &m.addComponent<vehicle::VehicleManager>();
    // Both lists get the same length because a vehicle and the object switched for it share one
    // index. Slots not filled below keep their default value.
    manager->vehicles.resize(12);
    manager->switchObjects.resize(12);
    for (const char* name : {"URBAN_NEW_YORK_BUS", "SCHOOL_BUS", "TRAVEL_RED_BUS"}) {
      SceneObject& bus = busModel(name, nullptr);
      bus.transform().setPosition(kGaragePos);
      bus.transform().setEulerAngles({0.f, 30.f, 0.f});
      // The name must match a known prefab, since the result is dereferenced without a check. The
      // prefab's numeric value is the slot in the manager.
      manager->vehicles[static_cast<size_t>(*vehiclePrefabFromName(name))] = &bus;
      buses[name] = &bus;
    }
    articulatedSet = &scene->createObject("ArticulatedSet");
    articulatedSet->transform().setPosition({2000.f, 0.f, 0.f});
    SceneObject& tractor = busModel("ARTICULATED_MOTOR_BUS", &articulatedSet->transform());
    // The tractor ends up at (2000, 1, 0), one unit above its parent, so moving the parent and
    // moving the tractor give different results.
    tractor.transform().setLocalPosition({0.f, 1.f, 0.f});
    manager->vehicles[7] = &tractor;
    // For this slot the parent is what gets switched on and off, while vehicles holds the tractor
    // inside it.
    manager->switchObjects[7] = articulatedSet;
    buses["ARTICULATED_MOTOR_BUS"] = &tractor;
  }

  static engine::Text& text(engine::Scene& s, const std::string& name, engine::Transform* parent) {
    return s.createObject(name, parent).addComponent<engine::Text>();
  }

  void buildMenu() {
    auto& gcObj = scene->createObject("GameController");
    game = &gcObj.addComponent<GameController>();
    auto& controls = scene->createObject("MobileControls");
    game->mobileControl = &controls.addComponent<engine::Canvas>();
    game->mobileControl->setEnabled(false);
    handBrake = &scene->createObject("ToggleHandBrake").addComponent<engine::Toggle>();
    scene->createObject("CameraMenuController").addComponent<CameraMenuController>();

    menuUI = &scene->createObject("MenuUI");
    menuUI->addComponent<engine::Canvas>();
    stopPoints = &scene->createObject("StopPoints");
    auto& mo = scene->createObject("MainMenuController");
    menu = &mo.addComponent<MainMenuController>();
    menu->MenuUI = menuUI;
    menu->stopPoints = stopPoints;
    auto& vp = scene->createObject("Viewport", &menuUI->transform());
    viewport = &vp.addComponent<engine::LayoutRect>();
    viewport->rectSize_ = {800.f, 120.f};
    auto& content = scene->createObject("Content", &vp.transform());
    strip = &content.addComponent<engine::LayoutRect>();
    // Starts with a non-zero y, so a change to y while the strip scrolls sideways shows up.
    strip->anchoredPosition = {0.f, 7.f};
    menu->ContentsView = strip;
    menu->contentButtons = &content;
    struct B {
      const char* name;
      const char* shown;
      LineDifficulty difficulty;
    } list[] = {{"ARTICULATED_MOTOR_BUS", "Articulated", LineDifficulty::easy},
                {"SCHOOL_BUS", "School Bus", LineDifficulty::easy},
                {"TRAVEL_RED_BUS", "Red Coach", LineDifficulty::easy},
                {"URBAN_NEW_YORK_BUS", "New York Urban", LineDifficulty::easy}};
    // Pivots land at x = 60, 190, 320 and 450, all inside the 800 wide viewport until a test
    // narrows it or moves the strip.
    float x = 60.f;
    for (const B& b : list) {
      auto& o = scene->createObject(b.name, &content.transform());
      o.addComponent<engine::LayoutRect>().pivotPos_ = {x, 0.f};
      x += 130.f;
      auto& vc = o.addComponent<VehicleConfig>();
      vc.vehiclePrefabName = *vehiclePrefabFromName(b.name);
      vc.vehicleName = b.shown;
      vc.vehicleDifficulty = b.difficulty;
      auto& sel = scene->createObject("Selected", &o.transform());
      // Starts disabled, so selectedImageOn is false until something marks the button.
      sel.addComponent<engine::Image>().setEnabled(false);
      buttons[b.name] = &o;
    }
    menu->machineName = &text(*scene, "MachineName", &menuUI->transform());
    menu->travelPlanner = &text(*scene, "TravelPlanner", &menuUI->transform());
    // Panel k has k + 2 cards, so indices 0 to 4 cover missions of 2 to 6 stations; a mission with
    // three stations fits panel 1.
    for (int k = 0; k < 5; ++k) {
      auto& panel = scene->createObject("Stations" + std::to_string(k + 2), &menuUI->transform());
      for (int c = 0; c < k + 2; ++c) {
        auto& card = scene->createObject("Card" + std::to_string(c), &panel.transform());
        scene->createObject("Mission_Station_On", &card.transform());
        scene->createObject("Mission_Station_Off", &card.transform());
        // The placeholder lets a test tell a card that was never filled in from one that was given
        // an empty name.
        text(*scene, "TextStation", &card.transform()).text = "unset";
      }
      menu->StationList.emplace_back(&panel);
    }
    for (int i = 0; i < 2; ++i) menu->lockers.emplace_back(&scene->createObject("Lock" + std::to_string(i), &menuUI->transform()));
    auto& depart = scene->createObject("DepartNow", &menuUI->transform());
    depart.setActive(false);
    menu->departNowButton = &depart;
  }

  // Helpers for checks.
  bool selectedImageOn(const std::string& button) const {
    return buttons.at(button)->transform().findChild("Selected")->object().component<engine::Image>()->enabled();
  }
  SceneObject& panel(int k) const { return *menu->StationList[static_cast<size_t>(k)]; }
  SceneObject& card(int k, int c) const { return panel(k).transform().child(static_cast<size_t>(c)).object(); }
  // Looks at the object's own flag and ignores its parents, so a card can count as on while its
  // panel is hidden. Check the panel separately where that matters.
  bool cardOn(int k, int c) const { return card(k, c).transform().findChild("Mission_Station_On")->object().activeSelf(); }
  bool cardOff(int k, int c) const { return card(k, c).transform().findChild("Mission_Station_Off")->object().activeSelf(); }
  std::string cardText(int k, int c) const {
    return card(k, c).transform().findChild("TextStation")->object().component<engine::Text>()->text;
  }
  VehicleConfig& config(const std::string& button) const { return *buttons.at(button)->component<VehicleConfig>(); }
  engine::SettingsStore& store() const { return engine::Engine::get().settings(); }
};

}  // namespace menutest
