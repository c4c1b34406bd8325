#pragma once
// Turns the cab's steering wheel with the bus's steering: full lock is one and a
// half turns from centre.
#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class Transform;
}
namespace vehicle {
class BusPhysicsController;
}

class SteeringWheelController : public engine::Component {
 public:
  static constexpr float kTurnsAtFullLock = 1.5f;

  engine::Transform* steeringWheel = nullptr;  // the wheel mesh; turns about its own vertical
  engine::Ref<vehicle::BusPhysicsController> vehicleController;  // else the nearest one above it

  void onStart() override;
  void onPhysicsStep() override;
};
