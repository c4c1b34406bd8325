#pragma once
// The road rules and the AI traffic of the city: the traffic lights' controllers
// and lamps, stop signs at the junctions without lights, the sea's trigger, and
// the forty AI cars on the waypoint graph.
#include <vector>

#include "content/city_scene.hpp"
#include "content/game_scene_kit.hpp"
#include "content/validator.hpp"

class TrafficSystemVehicle;

namespace content {

// Lamps lit and unlit, one controller per light, crossing approaches phased
// against each other; signs and volumes at unsignalled junctions; the sea.
void buildRoadRules(engine::Scene& s, const CityLayout& c, MeshList& meshes);

// One low-poly car model (body, glass, lamps, wheels) and how it sits on its wheels.
struct CarModel {
  const char* name;
  float length, width, height;
  float beltY;              // top of the body, foot of the glass
  float cabinRear, cabinFront;  // glass house along z
  float wheelbase, track;
  bool openBed = false;     // a pick-up: no roof behind the cabin
};
const std::vector<CarModel>& carModels();

// Tuning shared by every car: chosen for the 5 s decision step.
struct CarTuning {
  float mass = 160.f;
  float drag = 0.21f;
  float wheelRadius = 0.28f;
  float suspensionLength = 0.2f;
  float arrivalDistance = 14.f;
  float maxSpeed = 3.6f;
  float motorTorque = 10.f;
  float rotationSpeed = 2.5f;
  float detectionLength = 24.f;  // ahead of the front bumper
  float detectionWidth = 3.f;
};
const CarTuning& carTuning();
inline constexpr int kTrafficCars = 40;
inline constexpr int kCarColours = 8;

// A car named "Car <colour> <number>" standing at `pose` under `parent`, heading for `target`.
TrafficSystemVehicle& buildCar(engine::Scene& s, engine::Transform& parent, const CarModel& model, int colour,
                               int number, const Pose& pose, Waypoint* target, MeshList& meshes);

// The forty cars under "Traffic", spread over the city's lanes.
std::vector<TrafficSystemVehicle*> buildTraffic(engine::Scene& s, const CityLayout& c, const CityScene& city,
                                                MeshList& meshes);

// Lanes' waypoints chosen as spawn points: apart from each other, off stops,
// junctions, stopping areas and the garage gate.
std::vector<int> spawnWaypoints(const CityLayout& c, int count);

// Traffic lights, stop signs, the sea and the cars as the game needs them.
std::vector<ContentError> validateTraffic(engine::Scene& scene);

}  // namespace content
