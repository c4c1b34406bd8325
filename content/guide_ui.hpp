#pragma once
// The driver's guidance on the HUD (next stop, docking guide, stop served,
// wrong way, the route's time on the completion panel) and the route record
// line in the travel planner, with the DriverGuide that fills them.
#include "content/hud.hpp"
#include "content/menu_ui.hpp"

namespace content {

void buildGuide(engine::Scene& s, const Hud& hud, const MenuUi& menu);

}  // namespace content
