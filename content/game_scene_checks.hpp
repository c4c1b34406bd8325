#pragma once
// Rejects a game scene whose content breaks what the game's components look
// up by name or tag: each bus's children, door leaves and boarding path, the
// carousel and planner, the HUD, the panels and the stops' spawners.
#include <vector>

#include "content/validator.hpp"

namespace content {

std::vector<ContentError> validateGameContent(engine::Scene& scene);

}  // namespace content
