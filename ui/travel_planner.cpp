// The travel planner: the mission of the selected bus on the garage's card.
#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/widgets/text.hpp"
#include "missions/vehicle_config.hpp"
#include "road/bus_stop.hpp"
#include "road/waypoint.hpp"
#include "ui/main_menu_controller.hpp"
#include "ui/text_util.hpp"

namespace {

// Accepts null, so the result of findChild can be passed in directly for a card that lacks the
// marker.
void setActive(engine::Transform* t, bool on) {
  if (t) t->object().setActive(on);
}

}  // namespace

Waypoint* MainMenuController::waypointOf(int stationId) const {
  const std::string name = Waypoint::nameForId(stationId);
  engine::SceneObject* o = nullptr;
  // Waypoints are the children of "TrafficSystem"; look there first.
  if (engine::SceneObject* ts = trafficSystem.get())
    if (engine::Transform* t = ts->transform().findChild(name)) o = &t->object();
  // Reached when trafficSystem is unset or has no child of that name.
  if (!o) o = scene().findObject(name);
  return o ? o->component<Waypoint>() : nullptr;
}

// Fills the card, then points the departure state at the same mission. activeVehicle should be set
// beforehand, since it supplies the route count and the lock state; without one the count reads 0
// and the lock markers show.
void MainMenuController::DisplayMissionOnTravelPlanner(const MissionConfig& mission) {
  VehicleConfig* vehicle = activeVehicle.get();
  if (engine::Text* t = travelPlanner.get())
    t->text = "Travel Planner - Route #" + std::to_string(mission.MissionNumber) + " of " +
              std::to_string(vehicle ? vehicle->missionCount() : 0);
  for (auto& l : lockers)
    if (engine::SceneObject* o = l.get()) o->setActive(!(vehicle && vehicle->CheckIfActualMissionIsUnlocked()));

  for (auto& p : StationList)
    if (engine::SceneObject* o = p.get()) o->setActive(false);
  // Five stations pick panel 3. A count below 2, or one past the last panel, picks none, and all
  // panels stay hidden.
  const int panelIndex = mission.StationCount - 2;
  engine::SceneObject* panel = (panelIndex >= 0 && panelIndex < static_cast<int>(StationList.size()))
                                   ? StationList[static_cast<size_t>(panelIndex)].get()
                                   : nullptr;
  if (panel) {
    panel->setActive(true);
    size_t i = 0;
    for (engine::Transform* card : panel->transform().children()) {
      // Cards beyond the mission's stations are left as they are.
      if (i >= mission.StationList.size()) break;
      // Stations past the end of StationEnabled count as off.
      const bool on = i < mission.StationEnabled.size() && mission.StationEnabled[i];
      setActive(card->findChild("Mission_Station_On"), on);
      setActive(card->findChild("Mission_Station_Off"), !on);
      Waypoint* w = waypointOf(mission.StationList[i]);
      engine::SceneObject* stop = w ? w->busStop.get() : nullptr;
      BusStop* bs = stop ? stop->component<BusStop>() : nullptr;
      engine::Transform* label = card->findChild("TextStation");
      engine::Text* text = label ? label->object().component<engine::Text>() : nullptr;
      if (bs && text) text->text = travelPlannerStopName(bs->busStopName);
      ++i;
    }
  }

  // Clears marks left from before; the new mission's stops are marked only at departure, by
  // EnableStopPointSign.
  DisableStopPointSign();
  // A mission with one station gets the same waypoint for start and end. A null start makes
  // OnDepartNowButtonClick refuse to leave.
  startWaypoint = mission.StationList.empty() ? nullptr : waypointOf(mission.StationList.front());
  endWaypoint = mission.StationList.empty() ? nullptr : waypointOf(mission.StationList.back());
  // Departure works from this copy, so the bus drives the mission that the card shows.
  currentMissionConfig = mission;
  if (vehicle) vehicle->StartActualMission();
}

// Bus selection and the arrow buttons both come through here, so the planner and the departure
// state change together.
void MainMenuController::showMission(const std::optional<MissionConfig>& mission) {
  if (mission) {
    DisplayMissionOnTravelPlanner(*mission);
    return;
  }
  // A bus without missions: an empty planner, locked, and nothing to depart on.
  if (engine::Text* t = travelPlanner.get()) t->text = "Travel Planner - No routes";
  for (auto& l : lockers)
    if (engine::SceneObject* o = l.get()) o->setActive(true);
  for (auto& p : StationList)
    if (engine::SceneObject* o = p.get()) o->setActive(false);
  DisableStopPointSign();
  startWaypoint.reset();
  endWaypoint.reset();
  // While this is empty, OnDepartNowButtonClick returns before it changes anything.
  currentMissionConfig.reset();
}
