/*
 * Hooks into the vehicle manager once at start, then binds the HUD again whenever the driving
 * steps run for a bus. bindBus switches on the HUD and the mobile controls, points the button
 * relays at the bus, and hands its physics controller to the driver input and the telemetry. Parts
 * that are absent are skipped, apart from the telemetry, which is added to this object when the
 * scene has none.
 */
#include "bus/hud_binding.hpp"

#include "bus/bus_telemetry.hpp"
#include "bus/driver_input.hpp"
#include "bus/gauges.hpp"
#include "bus/ui_button_target.hpp"
#include "engine/scene.hpp"
#include "engine/widgets/canvas.hpp"
#include "play/current_bus.hpp"
#include "play/game_controller.hpp"
#include "vehicle/bus_physics_controller.hpp"
#include "vehicle/follow_camera.hpp"
#include "vehicle/vehicle_manager.hpp"

namespace {
// A relay that is found takes the target even when it is null, so a bus without "Lights" clears
// the link to the bus before it.
void pointAt(engine::Transform* hud, const char* name, engine::SceneObject* target) {
  engine::Transform* t = hud ? hud->findDescendant(name) : nullptr;
  if (!t) return;
  if (auto* relay = t->object().component<UiButtonTarget>()) relay->target = target;
}
}  // namespace

void HudBinding::onStart() {
  vehicle::VehicleManager* m = vehicle::VehicleManager::instance;
  // Without a manager hooked_ stays false, so a later call can still hook in; once set, it
  // prevents a second set of steps.
  if (!m || hooked_) return;
  hooked_ = true;
  // The manager keeps the step, so it goes through a Ref that is checked at each run rather than a
  // bare this.
  engine::Ref<HudBinding> self(this);
  m->drivingSteps.push_back([self](vehicle::VehicleManager&, engine::SceneObject& bus) {
    if (HudBinding* b = self.get()) b->bindBus(bus);
  });
  // The gauges and the glass follow the camera's view.
  if (vehicle::FollowCamera* cam = m->followCamera.get())
    cam->viewSteps.push_back([](vehicle::FollowCamera& c) {
      GameController* gc = GameController::instance.get();
      applyViewLook(c, gc ? gc->gameHUD.get() : nullptr);
    });
}

void HudBinding::bindBus(engine::SceneObject& bus) {
  GameController* gc = GameController::instance.get();
  engine::SceneObject* hud = gc ? gc->gameHUD.get() : nullptr;
  if (gc)
    if (engine::Canvas* mc = gc->mobileControl.get()) {
      mc->object().setActive(true);
      mc->setEnabled(true);
    }
  if (hud) hud->setActive(true);

  engine::Transform* hudT = hud ? &hud->transform() : nullptr;
  engine::Transform* lights = bus.transform().findChild("Lights");
  engine::SceneObject* lightsObject = lights ? &lights->object() : nullptr;
  pointAt(hudT, "ToggleRightSign", lightsObject);
  pointAt(hudT, "ToggleLeftSign", lightsObject);
  pointAt(hudT, "ToggleLights", lightsObject);
  pointAt(hudT, "ToggleDoors", &bus);
  engine::Transform* cam = mainCameraTransform();
  pointAt(hudT, "ButtonChangeCamera", cam ? &cam->object() : nullptr);

  auto* controller = bus.component<vehicle::BusPhysicsController>();
  if (auto* input = bus.component<DriverInput>()) input->target = controller;
  BusTelemetry* telemetry = scene().findComponent<BusTelemetry>(true);
  if (!telemetry) telemetry = &object().addComponent<BusTelemetry>();
  // Set even when the bus has no physics controller, so the telemetry does not go on reading the
  // previous bus.
  telemetry->target = controller;
  if (controller)
    controller->stepGuard = [](vehicle::BusPhysicsController& c) {
      // A height of exactly -50 still passes; at -50.1 the mission fails and the guard returns
      // false.
      if (c.transform().position().y >= kFallHeight) return true;
      GameController::MissionFailed();
      return false;
    };
}
