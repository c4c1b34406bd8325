/*
 * Walks a built scene and collects a ContentError for each broken rule instead of stopping at the
 * first. validateGameContent owns the list and lends it to a Checker, which the checks for buses,
 * menu, HUD and stops all write to; the traffic errors are appended last. A missing object ends
 * the checks that depend on it, while the others still run, so one pass can report many faults. An
 * empty result means that every rule tested here held.
 */
#include "content/game_scene_checks.hpp"

#include "content/traffic_content.hpp"

#include <string>

#include "bus/door_controller.hpp"
#include "bus/driver_input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/selectable.hpp"
#include "engine/widgets/text.hpp"
#include "missions/vehicle_config.hpp"
#include "play/call_passengers.hpp"
#include "play/game_controller.hpp"
#include "play/passenger_spawner.hpp"
#include "play/passenger_waypoint.hpp"
#include "road/bus_stop.hpp"
#include "ui/main_menu_controller.hpp"
#include "vehicle/bus_physics_controller.hpp"

namespace content {
namespace {

using engine::SceneObject;
using engine::Transform;

// Keeps a reference, so the vector must outlive the Checker. One fail overload names the culprit
// by the path of an existing object; the other takes a plain string, for when the object itself is
// missing.
struct Checker {
  std::vector<ContentError>& out;
  void fail(const SceneObject& o, std::string rule) { out.push_back({o.path(), std::move(rule)}); }
  void fail(std::string object, std::string rule) { out.push_back({std::move(object), std::move(rule)}); }

  // Looks up and reports in one step. A null result means the error is already recorded, so
  // callers just skip what depends on the child, and a call that ignores the result is a plain
  // presence check.
  Transform* child(SceneObject& o, const std::string& name) {
    Transform* t = o.transform().findChild(name);
    if (!t) fail(o, "has no child \"" + name + "\"");
    return t;
  }
};

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Checks the boarding path of one section, which is either a bus or the trailer of the articulated
// bus; each needs four waypoints of its own.
void checkBoardingGroup(Checker& c, SceneObject& section) {
  Transform* group = c.child(section, "PassengerWaypoints");
  if (!group) return;
  for (int k = 1; k <= 4; ++k) {
    const std::string name = "Waypoint0" + std::to_string(k);
    Transform* w = c.child(group->object(), name);
    if (!w) continue;
    auto* pw = w->object().component<PassengerWaypoint>();
    // nextIndex has to equal the number in the waypoint's own name: "Waypoint01" holds 1 and
    // "Waypoint04" holds 4.
    if (!pw || pw->nextIndex != k) c.fail(w->object(), "needs a PassengerWaypoint with nextIndex " + std::to_string(k));
    auto* col = w->object().component<engine::Collider>();
    if (!col || !col->isTrigger) c.fail(w->object(), "needs a trigger volume");
  }
}

void checkBus(Checker& c, engine::Scene& s, VehiclePrefabNames id) {
  const std::string name = vehiclePrefabName(id);
  SceneObject* bus = s.findObject(name, true);
  // Without the bus there is nothing to look inside, so this one error stands for all the checks
  // below.
  if (!bus) return c.fail(name, "no bus object of that name");
  for (const char* n : {"Lights", "MeshPivot", "PivotBordingCamera", "DriverView"}) c.child(*bus, n);
  // child() has already reported a missing pivot; this adds an error only for one that exists
  // without children. The seats below follow the same pattern.
  if (Transform* pivot = c.child(*bus, "CameraMenuPivot"); pivot && pivot->childCount() == 0)
    c.fail(pivot->object(), "needs the garage viewpoint as its first child");
  if (Transform* seats = c.child(*bus, "PassengerSeat"); seats && !seats->findChild("Seat01"))
    c.fail(seats->object(), "has no \"Seat01\"");
  checkBoardingGroup(c, *bus);
  if (!bus->component<CallPassengers>()) c.fail(*bus, "needs CallPassengers");
  if (!bus->component<DriverInput>()) c.fail(*bus, "needs DriverInput");
  if (!bus->component<vehicle::BusPhysicsController>()) c.fail(*bus, "needs a BusPhysicsController");
  auto* doors = bus->component<DoorController>();
  // A missing controller and an empty door list share one error. The leaves are then walked only
  // if the controller exists.
  if (!doors || doors->listOfDoors.empty()) c.fail(*bus, "needs a DoorController with its door leaves");
  if (doors)
    for (Transform* leaf : doors->listOfDoors) {
      if (!leaf) {
        c.fail(*bus, "door list holds an empty entry");
        continue;
      }
      const std::string& n = leaf->object().name();
      // Equal answers mean both numbers or neither. "Door01" gives true and false and passes;
      // "Door" gives false twice and "Door0102" true twice, so both are reported.
      if (contains(n, "01") == contains(n, "02"))
        c.fail(leaf->object(), "door leaf name must contain exactly one of \"01\" and \"02\"");
    }
  // The colliders that meet a stop: tagged "Player", their parent's parent holding the boarding group.
  SceneObject& set = id == VehiclePrefabNames::ARTICULATED_MOTOR_BUS && bus->transform().parent()
                         ? bus->transform().parent()->object()
                         : *bus;
  // For the articulated bus with a parent, `set` is that parent, so colliders beside the bus, such
  // as the trailer's, are searched too. Any other bus is searched from its own object.
  int players = 0;
  for (engine::Collider* col : set.componentsInChildren<engine::Collider>(true)) {
    if (col->object().tag() != "Player") continue;
    ++players;
    // Goes up two levels and tests each for null, since a collider near the top of the tree may
    // lack a parent or a grandparent. Bus / group / collider passes when the bus holds
    // "PassengerWaypoints".
    Transform* up = col->object().transform().parent();
    Transform* holder = up ? up->parent() : nullptr;
    if (!holder || !holder->findChild("PassengerWaypoints"))
      c.fail(col->object(), "a \"Player\" collider's parent's parent must hold \"PassengerWaypoints\"");
  }
  if (players == 0) c.fail(*bus, "has no collider tagged \"Player\"");
  // True only for the articulated bus with a parent: its set must also hold "Conection" and a
  // "Trailer" with a full boarding path.
  if (&set != bus) {
    c.child(set, "Conection");
    if (Transform* t = c.child(set, "Trailer")) checkBoardingGroup(c, t->object());
  }
}

void checkMenu(Checker& c, engine::Scene& s) {
  SceneObject* o = s.findObject("MainMenuController", true);
  auto* m = o ? o->component<MainMenuController>() : nullptr;
  // Covers both a missing object and an object without the component.
  if (!m) return c.fail("MainMenuController", "no object with a MainMenuController");
  if (!m->ContentsView || !m->machineName || !m->travelPlanner || !m->departNowButton || !m->MenuUI)
    c.fail(*o, "ContentsView, machineName, travelPlanner, departNowButton and MenuUI must be set");
  SceneObject* buttons = m->contentButtons.get();
  // The bus buttons are looked up under this object, so the check ends here without it. The
  // StationList tests further down are then skipped as well.
  if (!buttons) return c.fail(*o, "contentButtons must be set");
  for (VehiclePrefabNames id : allBuses()) {
    Transform* b = c.child(*buttons, vehiclePrefabName(id));
    if (!b) continue;
    auto* cfg = b->object().component<VehicleConfig>();
    // The name is tested only once the config exists and belongs to this bus. An empty name and
    // one of only spaces or tabs both give npos and count as blank.
    if (!cfg || cfg->vehiclePrefabName != id) c.fail(b->object(), "needs the bus's VehicleConfig");
    else if (cfg->vehicleName.find_first_not_of(" \t") == std::string::npos)
      c.fail(b->object(), "vehicleName is blank");
    Transform* sel = c.child(b->object(), "Selected");
    if (sel && !sel->object().component<engine::Image>()) c.fail(sel->object(), "needs the highlight image");
  }
  // A wrong count is reported, yet the panels that are present still get checked below.
  if (m->StationList.size() != 5) c.fail(*o, "StationList needs the panels for 2 to 6 stations");
  for (size_t k = 0; k < m->StationList.size(); ++k) {
    SceneObject* p = m->StationList[k].get();
    if (!p) {
      c.fail(*o, "StationList[" + std::to_string(k) + "] is not set");
      continue;
    }
    // Index k stands for a route of k + 2 stations: StationList[0] needs 2 cards and
    // StationList[4] needs 6.
    if (p->transform().childCount() != k + 2)
      c.fail(*p, "needs " + std::to_string(k + 2) + " station cards");
    for (Transform* card : p->transform().children()) {
      c.child(card->object(), "Mission_Station_On");
      c.child(card->object(), "Mission_Station_Off");
      Transform* t = c.child(card->object(), "TextStation");
      if (t && !t->object().component<engine::Text>()) c.fail(t->object(), "needs a text");
    }
  }
}

void checkHud(Checker& c, engine::Scene& s) {
  // These names match the switches made in buildHud. Rename one there and it must change here too,
  // with the Toggle on the named object itself.
  for (const char* n : {"ToggleRightSign", "ToggleLeftSign", "ToggleLights", "ToggleDoors", "ToggleHandBrake"}) {
    SceneObject* o = s.findObject(n, true);
    if (!o || !o->component<engine::Toggle>()) c.fail(n, "no toggle of that name");
  }
  SceneObject* cam = s.findObject("ButtonChangeCamera", true);
  if (!cam || !cam->component<engine::Button>()) c.fail("ButtonChangeCamera", "no button of that name");
  for (const char* n : {"GameHUD", "Speedometer", "Tachometer"})
    if (!s.findObject(n, true)) c.fail(n, "no object of that name");
  if (s.findAllWithTag("LineRenderer").empty()) c.fail("LineRenderer", "no object carries the tag");
  SceneObject* gc = s.findObject("GameController", true);
  auto* g = gc ? gc->component<GameController>() : nullptr;
  if (!g) return c.fail("GameController", "no object with a GameController");
  if (!g->mainMenu || !g->gameHUD || !g->mobileControl || !g->missionFailedPanel || !g->redInfoPanel ||
      !g->yellowInfoPanel || !g->greenInfoPanel)
    c.fail(*gc, "every menu, HUD and panel field must be set");
}

void checkStops(Checker& c, engine::Scene& s) {
  for (BusStop* stop : s.findComponents<BusStop>(true)) {
    Transform* holder = c.child(stop->object(), "PassengerSpawner");
    if (!holder) continue;
    auto* sp = holder->object().component<PassengerSpawner>();
    // Evaluated left to right, so entry 0 is read only when the list is known to have one. Both
    // lists must be filled: templates to spawn from and points to spawn at.
    if (!sp || sp->listOfPrefabPassengers.empty() || sp->listOfPassengersSpawnPoints.empty() ||
        !sp->listOfPassengersSpawnPoints[0])
      c.fail(holder->object(), "needs a PassengerSpawner with templates and spawn points");
  }
}

}  // namespace

std::vector<ContentError> validateGameContent(engine::Scene& scene) {
  std::vector<ContentError> out;
  // Refers to `out`, so it is declared after it, and everything the checks report lands in the
  // returned list.
  Checker c{out};
  for (VehiclePrefabNames id : allBuses()) checkBus(c, scene, id);
  checkMenu(c, scene);
  checkHud(c, scene);
  checkStops(c, scene);
  for (auto& e : validateTraffic(scene)) out.push_back(std::move(e));
  return out;
}

}  // namespace content
