#include "play/ocean_trigger.hpp"

#include "engine/physics/collider.hpp"
#include "play/game_controller.hpp"

// MissionFailed itself ignores repeats while the panel is up, so every collider of
// a long bus may report.
void OceanTrigger::onTriggerEnter(engine::Collider& other) {
  if (other.tag() == "Player") GameController::MissionFailed();
}
