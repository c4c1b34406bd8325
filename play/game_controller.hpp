#pragma once
// The mission run: stop count, boarding lock and release, completion, failure,
// the mission panels and the return to the garage. Run state is process-wide.
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "play/game_status.hpp"

namespace engine {
class SceneObject;
class Canvas;
class Toggle;
}  // namespace engine

class GameController : public engine::Component {
 public:
  // Set with the scene.
  engine::Ref<engine::SceneObject> mainMenu;
  engine::Ref<engine::SceneObject> gameHUD;
  engine::Ref<engine::Canvas> mobileControl;
  engine::Ref<engine::SceneObject> missionFailedPanel;
  engine::Ref<engine::SceneObject> redInfoPanel;
  engine::Ref<engine::SceneObject> yellowInfoPanel;
  engine::Ref<engine::SceneObject> greenInfoPanel;
  std::vector<engine::Ref<engine::SceneObject>> listOfStopPoint;  // authored; nothing reads it

  bool missionFailed = false;  // the failed panel is up
  // Found by name on first use ("ToggleDoors", "ToggleHandBrake").
  engine::Ref<engine::Toggle> buttonDoorOpenClose;
  engine::Ref<engine::Toggle> buttonHandBrake;

  static int totalStopPointsCount;  // stops of the running mission still to serve
  static bool isBusLocked;          // held at a stop while passengers board
  static bool unlockNext;           // a mission was just completed: the menu advances
  static engine::Ref<GameController> instance;

  static constexpr const char* kArticulatedBusName = "ARTICULATED_MOTOR_BUS";

  void onCreate() override;
  void onStart() override;

  static void LockBus();
  static void SetNextWaypoint();
  static void ReleaseBus();
  static void MissionFailed();
  static void ShowMissionFailedPanel(bool show);
  static void ShowRedInfoPanel(bool show);
  static void ShowYellowInfoPanel(bool show);

  void ShowMainMenu();
  void DestroySeatPassenger();
  void DestroyLineRenderer();

  static engine::Toggle* GetButtonHandBrake();
  static engine::Toggle* GetButtonDoorOpenClose();

  // Ends a boarding whose walkers are gone (the bus drove off): unlocked, buttons
  // usable, follow camera back; the stop stays unserved.
  static void abandonBoarding();

  // Local poses the articulated set's connection and trailer return to in the garage.
  static constexpr float kConectionLocal[3] = {0.02660655f, 1.697917f, -2.179948f};
  static constexpr float kTrailerLocal[3] = {0.02813694f, 1.697917f, -6.294816f};

 private:
  // The current bus back in the garage with its indicators and night lamps off.
  void lampsOff();
  static void completeMission();
  static void showPanel(const engine::Ref<engine::SceneObject>& panel, bool show);
  // Leaves no boarding behind: unlocked bus, no passengers counted, buttons usable.
  static void clearBoarding();
};
