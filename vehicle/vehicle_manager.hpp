#pragma once
// The buses in catalogue order, the current one, switching between them, and
// getting the current one ready to drive.
#include <functional>
#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace vehicle {

class BusPhysicsController;
class FollowCamera;

class VehicleManager : public engine::Component {
 public:
  static VehicleManager* instance;

  std::vector<engine::Ref<engine::SceneObject>> vehicles;  // catalogue order
  // The object to switch on and off for bus i when it is not the bus itself
  // (the parent of an articulated set); empty entries mean the bus.
  std::vector<engine::Ref<engine::SceneObject>> switchObjects;
  engine::Ref<FollowCamera> followCamera;
  int currentIndex = -1;

  // Steps the game adds: after a selection (per-bus input and telemetry while
  // playing) and when the current bus is set up for driving (HUD binding,
  // driver input, telemetry).
  std::vector<std::function<void(VehicleManager&, engine::SceneObject&)>> selectionSteps;
  std::vector<std::function<void(VehicleManager&, engine::SceneObject&)>> drivingSteps;

  engine::SceneObject* currentVehicle() const;
  BusPhysicsController* currentController() const;
  engine::SceneObject* switchObjectOf(int index) const;

  // Switches the current bus off and bus `index` on; out of range changes nothing.
  void selectVehicle(int index);
  // Enables the current bus's controller, points the follow camera at it and
  // runs the driving steps.
  void setupForDriving();

  void onCreate() override;
  void onDestroy() override;
};

}  // namespace vehicle
