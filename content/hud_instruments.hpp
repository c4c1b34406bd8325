#pragma once
// The HUD's instruments: the speedometer and tachometer dials with their needles,
// the live minimap's arrow and window, and the pause panel with the whole route map.
#include <memory>
#include <vector>

#include "engine/scene.hpp"

namespace engine {
class RawImage;
class Texture;
}  // namespace engine

namespace content {

// The pictures these builders draw; the tool writes each as textures/NAME.png.
std::vector<std::shared_ptr<engine::Texture>> instrumentTextures();

// The dials "Speedometer" and "Tachometer" under `hud`, either side of the bottom
// centre, so the bus's rear lamps stay in sight.
void buildGauges(engine::Scene& s, engine::SceneObject& hud);

// The arrow over the minimap `map` and the component that moves the window with the bus.
void buildLiveMinimap(engine::Scene& s, engine::SceneObject& hud, engine::RawImage& map);

// The pause button on `hud` and the pause panel on a canvas of its own, over everything;
// returns the panel (hidden).
engine::SceneObject& buildPausePanel(engine::Scene& s, engine::SceneObject& hud, engine::RawImage& minimap);

}  // namespace content
