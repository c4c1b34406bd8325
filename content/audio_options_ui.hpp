#pragma once
// The garage's sound button and the panel it opens.
#include "engine/scene.hpp"

namespace content {

// Under the garage's quit button, on `ui` (the menu's root).
void buildAudioOptions(engine::Scene& s, engine::SceneObject& ui);

}  // namespace content
