// Departure from the garage and the stop marks of the city.
#include "engine/audio/audio_system.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/widgets/canvas.hpp"
#include "engine/widgets/selectable.hpp"
#include "maps/draw_mini_map_texture.hpp"
#include "missions/vehicle_config.hpp"
#include "play/game_controller.hpp"
#include "play/traffic_system_vehicle.hpp"
#include "road/bus_line_controller.hpp"
#include "road/bus_stop.hpp"
#include "road/path_finder.hpp"
#include "road/waypoint.hpp"
#include "ui/camera_menu_controller.hpp"
#include "ui/main_menu_controller.hpp"
#include "ui/menu_vehicle.hpp"

namespace {

// Null passes through, so a station id without a waypoint and a waypoint without a stop look the
// same to the callers: no stop.
BusStop* stopOf(Waypoint* w) { return w ? w->stop() : nullptr; }

void showSign(BusStop& s, bool on) {
  if (engine::SceneObject* sign = s.stopSign.get()) sign->setActive(on);
}

}  // namespace

void MainMenuController::OnDepartNowButtonClick() {
  VehicleConfig* vehicle = activeVehicle.get();
  if (!vehicle || !vehicle->CheckIfActualMissionIsUnlocked() || !currentMissionConfig) return;
  // A copy, so the steps below keep working on this mission even if the planner's own is replaced
  // meanwhile.
  const MissionConfig mission = *currentMissionConfig;
  // A mission whose first station names no waypoint has nowhere to start.
  if (!startWaypoint) {
    engine::logWarning("mission ", mission.MissionNumber, " of ", vehicle->busName(),
                       ": its first station names no waypoint; departure refused");
    return;
  }

  if (GameController* gc = GameController::instance.get())
    if (engine::Canvas* controls = gc->mobileControl.get()) controls->setEnabled(true);
  if (auto* audio = engine::Engine::get().system<engine::AudioSystem>()) audio->setPaused(false);
  CameraMenuController::ChangeToCameraGame();
  if (engine::SceneObject* sp = stopPoints.get()) sp->setActive(true);
  if (engine::SceneObject* ui = MenuUI.get()) ui->setActive(false);
  setUpCurrentBusForDriving();

  engine::logInfo("Current Bus Line: ", mission.IndexBusLine);
  EnableStopPointSign(mission.StationList, mission.IndexBusLine);
  // Stands in for the line when there is no BusLineController or the index is out of range, so the
  // path finder gets an empty list and the pointer is never null.
  static const std::vector<engine::Ref<Waypoint>> kNoLine;
  const std::vector<engine::Ref<Waypoint>>* line = &kNoLine;
  if (auto* lines = scene().findComponent<BusLineController>(true))
    if (mission.IndexBusLine >= 0 && mission.IndexBusLine < static_cast<int>(lines->listOfBusLine.size()))
      line = &lines->listOfBusLine[static_cast<size_t>(mission.IndexBusLine)].listOfWaypoints;
  PathFinder::FillPathWithLinePath(startWaypoint.get(), endWaypoint.get(), *line);
  DrawMiniMapTexture::UpdateMinimap();

  engine::SceneObject* stopObject = startWaypoint->busStop.get();
  engine::Transform* spawn = stopObject ? stopObject->transform().findChild(BusStop::kSpawnPointName) : nullptr;
  // Without a spawn point startPosition is cleared and the bus stays where it is, but the game
  // starts all the same.
  startPosition = spawn ? &spawn->object() : nullptr;
  setMenuBusDriving(true);

  if (engine::SceneObject* bus = menuCurrentBus()) {
    // The articulated bus moves as its whole set, held by the bus's parent.
    engine::Transform* moved = &bus->transform();
    if (bus->name() == GameController::kArticulatedBusName && moved->parent()) moved = moved->parent();
    // Saved before the move, which overwrites it.
    currenBusMenuPosition = moved->position();
    currenBusMenuRotation = moved->rotation();
    if (spawn) {
      moved->setPosition(spawn->position());
      moved->setRotation(spawn->rotation());
      // Called after the move, so the transform it gets already has the pose at the stop.
      TrafficSystemVehicle::MakeRoomFor(*moved);
    }
  }

  if (engine::Toggle* handBrake = GameController::GetButtonHandBrake()) handBrake->setIsOn(true);
  // From here on the device's back button pauses instead of quitting.
  gameStatus = GameStatus::game_play;
}

// Only switches marks on; it doesn't clear those of an earlier mission, which is
// DisableStopPointSign's work.
void MainMenuController::EnableStopPointSign(const std::vector<int>& listOfStopPoints, int /*indexOfBusLine*/) {
  GameController::totalStopPointsCount = static_cast<int>(listOfStopPoints.size());
  for (int id : listOfStopPoints) {
    BusStop* s = stopOf(waypointOf(id));
    if (!s) continue;
    s->stopHere = true;
    showSign(*s, s->stopHere);
  }
}

// Walks the direct children of trafficSystem instead of a mission's list, so the marks go
// whichever mission set them. stopDone is reset here and not in EnableStopPointSign.
void MainMenuController::DisableStopPointSign() {
  engine::SceneObject* ts = trafficSystem.get();
  if (!ts) return;
  for (engine::Transform* child : ts->transform().children()) {
    BusStop* s = stopOf(child->object().component<Waypoint>());
    if (!s) continue;
    s->stopHere = false;
    s->stopDone = false;
    showSign(*s, false);
  }
}

// Selecting the active bus again with flag false fetches its actual mission anew and rebuilds the
// planner, where UpdateVehicles keeps it.
void MainMenuController::ReloadActiveTrainMission() {
  if (VehicleConfig* v = activeVehicle.get()) OnScrollBarButtonClick(&v->object(), false);
}
