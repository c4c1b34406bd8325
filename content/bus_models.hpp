#pragma once
// The twelve buses of the catalogue as scene objects: a low-poly body in the
// bus's own livery, glass, seats, door leaves, lamps, wheels, colliders, the
// boarding path with its trigger volumes, the camera viewpoints, and the bus's
// game components with their tuning.
#include <memory>
#include <string>
#include <vector>

#include "content/game_scene_kit.hpp"
#include "missions/vehicle_prefab_names.hpp"
#include "road/bus_line.hpp"
#include "vehicle/vehicle_tuning.hpp"

namespace content {

enum class BusShape { coach, doubleDeck, urban, articulated, school, mini };

// What makes one bus look and drive as it does. Lengths in metres, in the bus
// object's space: origin on the ground between the axles' middle, +Z forward,
// doors on the right (+X), the kerb side.
struct BusLook {
  VehiclePrefabNames id;
  const char* displayName;
  LineDifficulty difficulty;
  LineType lineType;
  BusShape shape;
  float length, width, height;
  float floorY;            // interior floor above the ground
  float rearZ;             // rear face; the front face is rearZ + length
  uint32_t body, accent, roof;  // livery colours
  std::vector<float> doorZ;     // door centres, front door first
  float doorWidth;
  int seatRows;            // rows of four seats (two each side of the aisle)
  vehicle::VehicleTuning tuning;
};

// The catalogue in VehiclePrefabNames order (PACK left out).
const std::vector<BusLook>& busLooks();
const BusLook& busLook(VehiclePrefabNames id);

// Where passengers walk in, in the bus's space: outside the front door, on the
// step, inside at floor height, and in the aisle by the first seats.
struct BoardingPath {
  engine::Vec3 points[4];
  engine::Vec3 volumeSize[4];  // trigger volume at each point
};
BoardingPath boardingPath(const BusLook& look, float doorZ, float sideX);

struct BuiltBus {
  engine::SceneObject* bus = nullptr;     // carries the controller, doors and boarding call
  engine::SceneObject* holder = nullptr;  // switched on and off: the bus, or the articulated set
  std::vector<engine::Transform*> doors;
  // Lamp groups under "Lights".
  std::vector<engine::SceneObject*> indicatorLeft, indicatorRight, frontNight, backNight, rear, brake;
  int seats = 0;
};

// Builds one bus standing at `pose` under `parent`.
BuiltBus buildBus(engine::Scene& s, const BusLook& look, engine::Transform& parent, const Pose& pose, MeshList& meshes);

// Lit looks of the lamp groups, shared by every bus.
struct LampMaterials {
  std::shared_ptr<engine::Material> indicator, frontNight, backNight, rear, brake;
};
LampMaterials lampMaterials();

// The window material of every bus; the follow camera changes its alpha by view.
std::shared_ptr<engine::Material> busGlassMaterial();

}  // namespace content
