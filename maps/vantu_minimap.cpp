/*
 * A repeating timer reads the current bus's position and yaw and turns them into a texture window
 * and an arrow angle; without a bus, the last ones stay.
 */
#include "maps/vantu_minimap.hpp"

#include <cmath>

#include "engine/scene_object.hpp"
#include "engine/widgets/image.hpp"
#include "vehicle/vehicle_manager.hpp"

float busYaw(const engine::Transform& bus) {
  // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 below.
  float yaw = std::fmod(engine::eulerFromQuat(bus.rotation()).y, 360.f);
  if (yaw < 0.f) yaw += 360.f;
  return yaw;
}

void VantuMinimap::onStart() { startRepeatingTimer("MapUpdate", kPeriod, kPeriod, [this] { MapUpdate(); }); }

void VantuMinimap::MapUpdate() {
  vehicle::VehicleManager* m = vehicle::VehicleManager::instance;
  engine::SceneObject* bus = m ? m->currentVehicle() : nullptr;
  if (!bus) return;
  place(bus->transform().position(), busYaw(bus->transform()));
}

void VantuMinimap::place(const engine::Vec3& p, float yaw) {
  minimapPosition = {(p.x + sum.x) / terrainSize.x, (p.z + sum.y) / terrainSize.y, mapScale, mapScale};
  if (engine::RawImage* image = map.get()) image->uvRect = minimapPosition;
  // Yaw 90 (along +x) leaves the arrow unturned; yaw 0 turns it by +90 degrees.
  angle = {0.f, 0.f, -(yaw - 90.f)};
  if (engine::SceneObject* a = arrow.get()) a->transform().setLocalEulerAngles(angle);
}

void MiniMapCopyRect::onPhysicsStep() {
  engine::RawImage* from = imageSource.get();
  engine::RawImage* to = imageDestiny.get();
  if (from && to) to->uvRect = from->uvRect;
}
