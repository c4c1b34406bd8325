#pragma once
// Passenger templates: walking figures in several looks, each with a seated
// twin, and the stops' spawners wired to them.
#include <memory>
#include <vector>

#include "content/game_scene_kit.hpp"

namespace engine {
struct ObjectTemplate;
}
class BusStop;

namespace content {

// How fast passengers walk and turn: quick enough turning that a passenger
// called from anywhere at the stop reaches the bus's path volumes.
inline constexpr float kPassengerWalkingSpeed = 1.15f;  // m/s
inline constexpr float kPassengerLookAtSpeed = 5.f;     // interpolation per second

struct PassengerTemplates {
  std::vector<std::shared_ptr<const engine::ObjectTemplate>> walkers;
  std::vector<std::shared_ptr<const engine::ObjectTemplate>> seated;  // walkers[i] sits as seated[i]
};

// Builds the templates (in a scratch scene of their own).
PassengerTemplates makePassengerTemplates(MeshList& meshes);

// Puts a PassengerSpawner on each stop's "PassengerSpawner" object, with its
// spawn points in order; each stop starts the template list at its own place.
void wireSpawners(const std::vector<BusStop*>& stops, const PassengerTemplates& t);

}  // namespace content
