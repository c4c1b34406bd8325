#pragma once
// The garage menu: the bus carousel, the selected bus's name, its current mission
// in the travel planner, previous/next mission, departure and quit. One per game
// scene, on the object "MainMenuController".
#include <optional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "missions/mission_config.hpp"
#include "play/game_status.hpp"

namespace engine {
class LayoutRect;
class SceneObject;
class Text;
}  // namespace engine
class VehicleConfig;
class Waypoint;

class MainMenuController : public engine::Component {
 public:
  // Set with the scene.
  // The carousel's scrolling strip, anchored and pivoted on its viewport's left
  // edge: centring a button x units into the strip moves it to width / 2 − x.
  engine::Ref<engine::LayoutRect> ContentsView;
  // Parent of the bus buttons: each named after its bus, with the bus's
  // VehicleConfig, a child "Selected" with the highlight image, and a click
  // calling "OnScrollBarButtonClick" with its own name.
  engine::Ref<engine::SceneObject> contentButtons;
  engine::Ref<engine::Text> machineName;              // display name of the selected bus
  engine::Ref<engine::Text> travelPlanner;            // the planner's headline
  std::vector<engine::Ref<engine::SceneObject>> StationList;  // station panels, k + 2 stations on panel k
  std::vector<engine::Ref<engine::SceneObject>> lockers;      // lock markers of a locked mission
  engine::Ref<engine::SceneObject> departNowButton;
  engine::Ref<engine::SceneObject> stopPoints;  // may be unset
  engine::Ref<engine::SceneObject> MenuUI;

  // Working state.
  engine::Ref<engine::SceneObject> trafficSystem;  // "TrafficSystem", parent of every waypoint
  engine::Ref<engine::SceneObject> lastSelectedButton;
  engine::Ref<VehicleConfig> activeVehicle;
  // The mission shown in the planner; empty while the selected bus has none.
  std::optional<MissionConfig> currentMissionConfig;
  engine::Ref<Waypoint> startWaypoint;
  engine::Ref<Waypoint> endWaypoint;
  engine::Ref<engine::SceneObject> startPosition;  // "BusSpawnPoint" of the first stop

  static engine::Ref<MainMenuController> instance;
  static GameStatus gameStatus;
  static engine::Vec3 currenBusMenuPosition;
  static engine::Quat currenBusMenuRotation;

  static constexpr const char* kLastSelectedVehicle = "LAST_SELECTED_VEHICLE";
  static constexpr const char* kDefaultBus = "URBAN_NEW_YORK_BUS";

  void onCreate() override;
  void onStart() override;  // start-up selection

  // Bus selection (the carousel's buttons).
  void OnScrollBarButtonClick(engine::SceneObject* button);
  void OnScrollBarButtonClick(engine::SceneObject* button, bool flag);
  void CenterScrollOnButton(engine::SceneObject* button);
  // The same, for UI events: the argument is the bus button's name.
  void selectButtonNamed(const std::string& name);
  void centreButtonNamed(const std::string& name);
  // Mission browsing (previous / next).
  void OnLeftButtonClick();
  void OnRightButtonClick();
  static VehicleConfig* GetActiveVehicle();
  static void UpdateVehicles();
  void QuitGame();
  void OnDeviceBackButtonClicked();

  void DisplayMissionOnTravelPlanner(const MissionConfig& mission);

  // Departure and the stop marks.
  void OnDepartNowButtonClick();
  void EnableStopPointSign(const std::vector<int>& listOfStopPoints, int indexOfBusLine);
  void DisableStopPointSign();
  void ReloadActiveTrainMission();

 private:
  void startUpSelection();
  // The bus button for a name, or null.
  engine::SceneObject* buttonNamed(const std::string& name) const;
  // Shows the mission, or an empty planner when the bus has none.
  void showMission(const std::optional<MissionConfig>& mission);
  // The waypoint of a station id ("WayPoint_" + id), or null.
  Waypoint* waypointOf(int stationId) const;
};
