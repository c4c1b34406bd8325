/*
 * Shows the speed and engine speed from BusTelemetry's static fields as a whole number and a
 * needle angle, once per physics step. Both gauges round through roundHalfEven and skip a text or
 * needle that is absent. applyViewLook works apart from them, on the camera it is given.
 */
#include "bus/gauges.hpp"

#include <cfenv>
#include <cmath>

#include "bus/bus_telemetry.hpp"
#include "engine/render/material.hpp"
#include "engine/scene.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/text.hpp"
#include "vehicle/follow_camera.hpp"

namespace {

void turnNeedle(engine::Image* needle, float degrees) {
  if (needle) needle->transform().setLocalEulerAngles({0.f, 0.f, degrees});
}

void setText(engine::Text* t, int value) {
  if (!t) return;
  std::string s = std::to_string(value);
  // Assigned only when the digits change, so a steady reading leaves the text untouched.
  if (t->text != s) t->text = std::move(s);
}

}  // namespace

int roundHalfEven(float v) {
  // nearbyint follows the rounding mode, which is to-nearest-even unless someone changed it.
  const int saved = std::fegetround();
  // The mode belongs to the whole thread, so it is put back below. 2.5 gives 2 and 3.5 gives 4.
  if (saved != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  const float r = std::nearbyint(v);
  if (saved != FE_TONEAREST) std::fesetround(saved);
  return static_cast<int>(r);
}

void SpeedometerController::show(float currentSpeed) {
  const int speed = roundHalfEven(currentSpeed);
  // Reversing: the gauge keeps what it showed.
  if (speed < 0) return;
  setText(textSpeed.get(), speed);
  // The needle takes the unrounded speed: 50 km/h on a scale of 100 turns it -135° from the
  // offset.
  turnNeedle(imageNeedle.get(), currentSpeed * -270.f / maxDisplayedSpeed + needleOffset);
}

void SpeedometerController::onPhysicsStep() { show(BusTelemetry::currentSpeed); }

void TachometerController::show(float currentRMP) {
  // Twice the telemetry's value, without its sign: both 600 and -600 show 1200.
  const int value = std::abs(roundHalfEven(currentRMP * 2.f));
  setText(textRMP.get(), value);
  // With a divisor of 1000, a shown 1000 turns the needle -329° and 0 turns it +1°, each added to
  // the offset.
  turnNeedle(imageNeedle.get(), needleOffset + (float(value) * -330.f + 1000.f) / maxDisplayedRMP);
}

void TachometerController::onPhysicsStep() { show(BusTelemetry::currentRMP); }

void applyViewLook(vehicle::FollowCamera& camera, engine::SceneObject* hud) {
  const bool fixed = camera.mode == vehicle::FollowCameraMode::fixedView;
  // Outside the driver's view the look changes only while there is a bus to follow.
  if (!fixed && !camera.hasTarget()) return;
  if (hud) {
    // Zero scale hides the gauges without deactivating their objects.
    const engine::Vec3 scale(fixed ? 0.f : 1.f);
    for (const char* name : {"Speedometer", "Tachometer"})
      if (engine::Transform* g = hud->transform().findChild(name)) g->setLocalScale(scale);
  }
  if (engine::Material* glass = camera.glassMaterial.get())
    glass->setColor(engine::Material::kMainColor, {0.f, 0.f, 0.f, fixed ? 0.19f : 0.84f});
}
