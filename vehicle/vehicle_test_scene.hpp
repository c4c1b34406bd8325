#pragma once
// "VehicleTest": flat ground, a ramp, a 10 % slope, cones, a standard and an
// articulated bus, driven with the axes; C changes the view, Tab the bus,
// Space the hand brake, Return resets.
#include "engine/component.hpp"
#include "engine/scene.hpp"

namespace vehicle {

// Maps "Horizontal"/"Vertical" onto the current bus of the scene's manager.
class TestDriver : public engine::Component {
 public:
  void onFrame() override;
  void onPhysicsStep() override;

 private:
  bool handBrake_ = false;
  bool resetAsked_ = false;
};

void buildVehicleTestScene(engine::Scene& scene);

}  // namespace vehicle
