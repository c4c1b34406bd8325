/*
 * Gathers the axes, the Control keys, the speed and the hand brake toggle into a DriverState each
 * physics step, has mapDriverInput turn it into a command and writes that to the bus's controller.
 * A press of the reset key is noted in onFrame and waits in resetRequested until a physics step on
 * an enabled bus carries it out.
 */
#include "bus/driver_input.hpp"

#include <cmath>

#include "bus/pedal_mapping.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/scene.hpp"
#include "engine/widgets/selectable.hpp"
#include "play/game_controller.hpp"
#include "road/path_finder.hpp"
#include "road/route_progress.hpp"
#include "vehicle/bus_physics_controller.hpp"

void DriverInput::onFrame() {
  auto* input = engine::Engine::get().system<engine::Input>();
  // Physics steps need not match frames, so the flag keeps a press from being missed or handled
  // twice.
  if (target && input && input->pressed(resetKey)) resetRequested = true;
}

void DriverInput::onPhysicsStep() {
  vehicle::BusPhysicsController* c = target.get();
  // A bus parked in the garage is not driven, and warns of nothing.
  if (!c || !c->isActiveAndEnabled()) return;
  auto* input = engine::Engine::get().system<engine::Input>();

  // The lookup repeats until the toggle is found; until then the hand brake counts as off.
  if (!handBrakeToggle) {
    engine::SceneObject* o = scene().findObject("ToggleHandBrake", true);
    handBrakeToggle = o ? o->component<engine::Toggle>() : nullptr;
  }
  DriverState s;
  if (input) {
    s.steerAxis = input->axis(steerAxis);
    s.verticalAxis = input->axis("Vertical");
    s.controlHeld = input->held(engine::Key::LeftControl) || input->held(engine::Key::RightControl);
  }
  s.speed = c->forwardSpeed();
  s.handBrakeOn = handBrakeToggle && handBrakeToggle->isOn;
  s.continuous = continuousForwardReverse;
  const DriverCommand cmd = mapDriverInput(s);
  GameController::ShowRedInfoPanel(cmd.warnHandBrake);

  c->steerInput = cmd.steer;
  c->throttleInput = cmd.throttle;
  c->brakeInput = cmd.brake;
  c->handBrakeInput = cmd.handBrake;
  if (resetRequested) {
    resetOntoRoute(*c);
    resetRequested = false;
  }
}

void DriverInput::resetOntoRoute(vehicle::BusPhysicsController& c) {
  // Back on the lane at the last waypoint passed, facing the way on; without a
  // route the bus is only righted where it stands.
  if (auto spot = lastPassedOnRoute(PathFinder::arrayOfPath, c.transform().position())) {
    // Yaw runs from +z towards +x: heading (0, 0, 1) gives 0° and (1, 0, 0) gives 90°. The
    // heading's slope is ignored, so the bus is set down level.
    const float yaw = glm::degrees(std::atan2(spot->heading.x, spot->heading.z));
    c.transform().setPositionAndRotation(spot->point, engine::quatFromEuler({0.f, yaw, 0.f}));
  }
  c.reset();
}
