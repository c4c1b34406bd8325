/*
 * Keeps the index of the current bus and makes changes through two separate calls. selectVehicle
 * swaps which object is active and runs the selection steps; setupForDriving then readies
 * whichever bus is current and hands it to the follow camera. Selecting does not itself call the
 * setup.
 */
#include "vehicle/vehicle_manager.hpp"

#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "vehicle/bus_physics_controller.hpp"
#include "vehicle/engine_sound.hpp"
#include "vehicle/follow_camera.hpp"

namespace vehicle {

using namespace engine;

VehicleManager* VehicleManager::instance = nullptr;

void VehicleManager::onCreate() { instance = this; }
void VehicleManager::onDestroy() {
  // A manager created later may have taken the pointer, and destroying the older one must not
  // clear it.
  if (instance == this) instance = nullptr;
}

SceneObject* VehicleManager::currentVehicle() const {
  // The index starts at -1, meaning no bus yet, which gives null here.
  if (currentIndex < 0 || currentIndex >= static_cast<int>(vehicles.size())) return nullptr;
  return vehicles[currentIndex].get();
}

BusPhysicsController* VehicleManager::currentController() const {
  SceneObject* v = currentVehicle();
  return v ? v->component<BusPhysicsController>() : nullptr;
}

SceneObject* VehicleManager::switchObjectOf(int index) const {
  if (index < 0 || index >= static_cast<int>(vehicles.size())) return nullptr;
  // switchObjects may be shorter than vehicles or hold empty entries; both fall back to the bus
  // itself.
  if (index < static_cast<int>(switchObjects.size()) && switchObjects[index]) return switchObjects[index].get();
  return vehicles[index].get();
}

void VehicleManager::selectVehicle(int index) {
  if (index < 0 || index >= static_cast<int>(vehicles.size()) || !vehicles[index]) {
    logWarning("VehicleManager: no bus number ", index);
    return;
  }
  // Switching off comes before switching on, so two entries sharing one object end with it active.
  // Selecting the current bus again skips this but still runs the steps.
  if (SceneObject* old = switchObjectOf(currentIndex); old && currentIndex != index) old->setActive(false);
  currentIndex = index;
  if (SceneObject* now = switchObjectOf(index)) now->setActive(true);
  SceneObject& bus = *vehicles[index];
  for (size_t i = 0; i < selectionSteps.size(); ++i)
    if (selectionSteps[i]) selectionSteps[i](*this, bus);
}

void VehicleManager::setupForDriving() {
  SceneObject* bus = currentVehicle();
  if (!bus) return;
  if (auto* c = bus->component<BusPhysicsController>()) c->setEnabled(true);
  if (auto* sound = bus->component<EngineSound>()) sound->startEngine();
  // The target is set before the driving steps, so they already see the camera on this bus.
  if (FollowCamera* cam = followCamera.get()) cam->target = bus;
  for (size_t i = 0; i < drivingSteps.size(); ++i)
    if (drivingSteps[i]) drivingSteps[i](*this, *bus);
}

}  // namespace vehicle
