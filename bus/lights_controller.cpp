/*
 * Lights groups of lamps by swapping their renderers' materials. Lighting stores a lamp's present
 * material as the group's dark look and darkening puts it back, so a group has to be dark when it
 * is lit, or the lit look would be stored as the dark one. The on flags keep this order for the
 * indicators, which run on repeating timers, and for the reversing and brake lamps, which
 * followMotion switches from the telemetry.
 */
#include "bus/lights_controller.hpp"

#include "bus/bus_telemetry.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene_object.hpp"

namespace {

// Null for a lamp that is gone or has no renderer; the callers then pass over it.
engine::MeshRenderer* rendererOf(const engine::Ref<engine::SceneObject>& lamp) {
  engine::SceneObject* o = lamp.get();
  return o ? o->component<engine::MeshRenderer>() : nullptr;
}

// Each lamp in order: its current look becomes the group's default, then it lights.
void light(const LightsController::Lamps& lamps, LightsController::MaterialPtr& dark,
           const LightsController::MaterialPtr& lit) {
  for (const auto& lamp : lamps)
    if (engine::MeshRenderer* r = rendererOf(lamp)) {
      // Each lamp overwrites the one before, so the last one's material becomes the dark look of
      // the whole group. The lamps of a group therefore need to look alike when dark.
      dark = r->material();
      r->setMaterial(lit);
    }
}

// The flasher relay on the lamps' object: a tick as the lamps light, a lower
// tock as they go dark.
void relayClick(engine::SceneObject& lights, bool lit) {
  if (auto* relay = lights.component<engine::AudioSource>()) {
    relay->pitch = lit ? 1.f : 0.78f;
    relay->play();
  }
}

void darken(const LightsController::Lamps& lamps, const LightsController::MaterialPtr& dark) {
  // A group never lit has no dark look captured yet; it is dark already.
  if (!dark) return;
  for (const auto& lamp : lamps)
    if (engine::MeshRenderer* r = rendererOf(lamp)) r->setMaterial(dark);
}

}  // namespace

void LightsController::OnDirectionalLightLeftOnOff(bool value) {
  if (value) {
    // Ends a lit phase first, so the flag is down when the timer first runs and that run lights
    // the lamps. From then on they are lit for 0.5 s and dark for 0.5 s.
    offDirectionalLightLeft();
    directionLight(true);
  } else {
    // The timer is stopped before the lamps go dark, so no later tick lights them again.
    cancelTimers("blinkDirectionalLightLeft");
    offDirectionalLightLeft();
  }
}

void LightsController::OnDirectionalLightRightOnOff(bool value) {
  if (value) {
    offDirectionalLightRight();
    directionLight(false);
  } else {
    cancelTimers("blinkDirectionalLightRight");
    offDirectionalLightRight();
  }
}

void LightsController::directionLight(bool left) {
  if (left)
    startRepeatingTimer("blinkDirectionalLightLeft", 0.f, kBlinkPeriod, [this] { blinkDirectionalLightLeft(); });
  else
    startRepeatingTimer("blinkDirectionalLightRight", 0.f, kBlinkPeriod, [this] { blinkDirectionalLightRight(); });
}

// The flag holds the phase of the blink, not the request: each run flips it, so it is true only
// while the lamps are lit.
void LightsController::blinkDirectionalLightLeft() {
  if (directionalLightLeftOn) {
    directionalLightLeftOn = false;
    darken(listOfDirectionalLightLeft, materialDefaultDirecionalLight);
  } else {
    directionalLightLeftOn = true;
    light(listOfDirectionalLightLeft, materialDefaultDirecionalLight, materialDirecionalLight);
  }
  // Follows the flip, so the pitch matches the new phase. Switching off through
  // offDirectionalLightLeft makes no click.
  relayClick(object(), directionalLightLeftOn);
}

void LightsController::blinkDirectionalLightRight() {
  if (directionalLightRightOn) {
    directionalLightRightOn = false;
    // Left and right share this dark look, so the side lit last sets what both go back to.
    darken(listOfDirectionalLightRight, materialDefaultDirecionalLight);
  } else {
    directionalLightRightOn = true;
    light(listOfDirectionalLightRight, materialDefaultDirecionalLight, materialDirecionalLight);
  }
  relayClick(object(), directionalLightRightOn);
}

void LightsController::offDirectionalLightLeft() {
  if (!directionalLightLeftOn) return;
  directionalLightLeftOn = false;
  darken(listOfDirectionalLightLeft, materialDefaultDirecionalLight);
}

void LightsController::offDirectionalLightRight() {
  if (!directionalLightRightOn) return;
  directionalLightRightOn = false;
  darken(listOfDirectionalLightRight, materialDefaultDirecionalLight);
}

void LightsController::OnNighLightOnOff(bool value) {
  if (value) {
    light(listOfBackNightLight, materialDefaultBackNightLight, materialBackNightLight);
    light(listOfFrontNightLight, materialDefaultFrontNightLight, materialFrontNightLight);
  } else {
    darken(listOfBackNightLight, materialDefaultBackNightLight);
    darken(listOfFrontNightLight, materialDefaultFrontNightLight);
  }
}

// Called with true on lamps already lit, this would capture the lit material as the dark look;
// followMotion tests rearLightOn first.
void LightsController::rearLights(bool on) {
  rearLightOn = on;
  if (on)
    light(listOfRearLight, materialDefaultRearLight, materialRearLight);
  else
    darken(listOfRearLight, materialDefaultRearLight);
}

void LightsController::brakeLights(bool on) {
  brakeLightOn = on;
  if (on)
    light(listOfBrakeLight, materialDefaultBrakeLight, materialBrakeLight);
  else
    darken(listOfBrakeLight, materialDefaultBrakeLight);
}

// Each lamp group has separate conditions for on and off and keeps its state between them. At -600
// rpm and -0.3 km/h, for example, the reversing lamps stay as they were; they go off only once rpm
// is 0 or more.
void LightsController::followMotion(float speed, float rpm, float force) {
  if (rpm < 0.f && speed < -0.5f && !rearLightOn)
    rearLights(true);
  else if (rpm >= 0.f && rearLightOn)
    rearLights(false);

  // The brake lamps light when the force opposes the motion: speed 30 with force -2000 turns them
  // on, and force 0, or speed 30 with force 500, turns them off. At speed 0 with a force still
  // acting neither test holds, so they do not change.
  if (!brakeLightOn) {
    if ((speed > 0.f && force < 0.f) || (speed < 0.f && force > 0.f)) brakeLights(true);
  } else if (force == 0.f || (force > 0.f && speed > 0.f) || (force < 0.f && speed < 0.f)) {
    brakeLights(false);
  }
}

void LightsController::onPhysicsStep() {
  followMotion(BusTelemetry::currentSpeed, BusTelemetry::currentRMP, BusTelemetry::currentTireForce);
}
