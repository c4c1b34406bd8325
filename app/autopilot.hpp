#pragma once
// A scripted player. It uses what a player has — the driving axes, the HUD
// toggles, the garage buttons — and reads what a player sees: the route it is
// shown, the stops and their waiting passengers, the bus's pose and speed,
// whether a toggle can be pressed, and the panels. Call beforeFrame() before
// every engine frame; it reads the last frame and sets the input of the next.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/autopilot_driver.hpp"
#include "app/autopilot_road.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/ref.hpp"

namespace engine {
class Scene;
class SceneObject;
class Toggle;
}  // namespace engine
class Waypoint;
class VehicleConfig;

// How the driver's decisions reach the game. Without hands the autopilot sets
// the two axes itself and taps the HUD toggles; hands may play them otherwise.
class AutopilotHands {
 public:
  virtual ~AutopilotHands() = default;
  // The axes the driver wants now (game seconds `now`); called every frame.
  virtual void drive(engine::ScriptedInput& in, float horizontal, float vertical, double now) = 0;
  // The doors or the hand-brake switch; false when it cannot be worked now.
  virtual bool pressDoors(engine::ScriptedInput& in, double now) = 0;
  virtual bool pressHandBrake(engine::ScriptedInput& in, double now) = 0;
  // Closes the dialog on top (the back key); false when it cannot be pressed now.
  virtual bool pressBack(engine::ScriptedInput& in, double now) = 0;
  // A frame's worth of game time the hands need to play well (0: the usual).
  virtual double frameSeconds() const { return 0.0; }
};

struct AutopilotPlan {
  std::string bus;       // empty: the bus selected in the garage
  int firstMission = 0;  // 1-based; 0: the selected one
  int count = 1;         // missions in a row
  // Every mission of the bus from the first, each failure retried once, the
  // missions never reached reported as locked.
  bool wholeCatalogue = false;
  // Instead of serving the stops, drive off the quay into the sea (failure path).
  bool driveIntoSea = false;
  double missionTimeLimit = 2400.0;  // game seconds per mission before a time-out
  std::shared_ptr<AutopilotHands> hands;  // empty: axes and taps
  // After the bus's last mission start again from its first, until the run is stopped.
  bool loop = false;
};

struct MissionResult {
  std::string bus;
  int mission = 0;
  std::string status;  // complete, failed, timeout, locked, unsaved (completed, but the progress was not stored)
  bool retried = false;  // the first attempt failed
  int served = 0, total = 0;
  size_t errors = 0;  // error-level log lines while it ran
  int redLightsRun = 0, carContacts = 0;  // as the physics saw the bus
  double simSeconds = 0.0, wallSeconds = 0.0;
  std::string line() const;  // the RESULT line
};

class Autopilot {
 public:
  explicit Autopilot(AutopilotPlan plan, std::FILE* out = stdout);

  void beforeFrame();
  bool finished() const { return phase_ == Phase::done; }
  // The game-time limit of the run was reached: the mission under way times out.
  void timeOut();
  // 0 every mission completed with no error logged, 1 one failed or was locked or an error
  // was logged, 2 a set-up error, 3 a time-out.
  int exitCode() const;
  const std::vector<MissionResult>& results() const { return results_; }

 private:
  double nextPoseCheck_ = 0.0;
  enum class Phase { garage, departing, driving, doors, boarding, returning, done };
  struct Stop {
    Waypoint* waypoint = nullptr;
    size_t routeIndex = 0;
  };

  void garage(engine::Scene& s);
  void departing(engine::Scene& s);
  void driving(engine::Scene& s);
  void doors(engine::Scene& s);
  void boarding(engine::Scene& s);
  void returning(engine::Scene& s);

  bool checkPanels();  // completion or failure shown: true when the run ended
  bool checkTimeLimit();
  // A body whose pose is no longer a number ends the run.
  bool checkPoses(engine::Scene& s);
  // With a whole catalogue: one "locked" line for each mission not reached.
  void reportRestLocked();
  void refreshRoute();
  std::optional<Stop> targetStop() const;
  BusPose busPose() const;
  void measureBus();
  void seaDrive(engine::Scene& s);
  std::vector<engine::Vec3> roadToTheQuay(engine::Scene& s, const BusPose& pose) const;
  size_t waitingPassengers(const Waypoint& w) const;
  void traceState(engine::Scene& s);

  void finishMission(const std::string& status);
  void nextMission();
  void stopRun(int code);
  void event(const std::string& what);
  void setAxes(float horizontal, float vertical);
  bool pressDoors(engine::Toggle* t);
  bool pressHandBrake(engine::Toggle* t);
  // A tap on the widget, as a finger would press it; false when it cannot be pressed
  // (the reason in tapRefusal_). Refused taps in a row past a limit end the run.
  bool click(engine::SceneObject* o);
  // Swipes the scroll strip that holds `button` toward it; false when there is none.
  bool swipeToward(engine::SceneObject& button);
  engine::SceneObject* findButtonCalling(engine::Scene& s, const std::string& operation) const;

  AutopilotPlan plan_;
  std::FILE* out_;
  engine::ScriptedInput input_;
  Phase phase_ = Phase::garage;
  int setupError_ = 0;
  bool timedOut_ = false;
  std::vector<MissionResult> results_;

  // Garage.
  bool busChosen_ = false;
  int missionWanted_ = 0;  // 1-based
  int missionsLeft_ = 0;
  int attempts_ = 0;
  int browseClicks_ = 0;
  int waitFrames_ = 0;

  // The mission under way.
  std::string busName_;
  int missionNumber_ = 0;
  int stopsTotal_ = 0;
  double simStart_ = 0.0, wallStart_ = 0.0;
  size_t errorsStart_ = 0;  // the log's error count when the mission's first attempt began
  size_t failedSavesStart_ = 0;  // the settings store's failed saves then
  std::string status_;  // decided when a panel shows
  RouteFollower route_;
  RouteFollower seaRoute_;  // the sea drive's way to the quay
  std::vector<const Waypoint*> routeIds_;
  float rearOffset_ = -3.f;  // local z of the rear axle
  BusOutline outline_;
  RoadSense road_;
  const TraficLightController* lightWaitedAt_ = nullptr;
  std::optional<float> heldAt_;  // where the road ahead last held the bus's front
  float wheelbase_ = 6.f;
  float maxSteer_ = 30.f;
  float stopShift_ = 0.f;  // metres past the stop waypoint to stand, after a missed call
  int doorTries_ = 0;
  double phaseStart_ = 0.0;
  int servedSeen_ = 0;
  std::string stopLabel_;
  engine::Ref<engine::Toggle> doorsToggle_, handBrakeToggle_;
  std::string tapRefusal_;
  int refusedTaps_ = 0;
  bool trace_ = false;
  double nextTrace_ = 0.0;
};
