#include "play/stop_sign_trigger.hpp"

#include "engine/physics/collider.hpp"
#include "play/game_controller.hpp"

void StopSignTrigger::onTriggerLeave(engine::Collider& other) {
  if (other.tag() != "Player") return;
  GameController::ShowYellowInfoPanel(true);
  // Earlier schedules stay: the first exit's timer hides the notice.
  startTimer("HideYellowInfoPanel", kNoticeSeconds);
}

void StopSignTrigger::HideYellowInfoPanel() { GameController::ShowYellowInfoPanel(false); }
