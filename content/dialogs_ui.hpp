#pragma once
// The controls card, the options screen and the quit confirmation on a canvas
// over the garage and the HUD; the garage's Help and Options buttons; the
// on-screen left/right steering buttons beside the wheel.
#include "content/hud.hpp"
#include "content/menu_ui.hpp"

namespace content {

void buildDialogs(engine::Scene& s, const Hud& hud, const MenuUi& menu);

}  // namespace content
