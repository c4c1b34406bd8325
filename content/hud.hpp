#pragma once
// The driving HUD "GameHUD": indicator, lights, doors and hand-brake toggles,
// the camera, horn and pause buttons, the gauges, the live route minimap, the
// four mission panels, the pause panel; and the on-screen steering and pedals on a canvas of
// their own.
#include "engine/scene.hpp"

namespace engine {
class Canvas;
class RawImage;
}  // namespace engine

namespace content {

struct Hud {
  engine::SceneObject* gameHUD = nullptr;
  engine::Canvas* mobileControl = nullptr;
  engine::RawImage* minimap = nullptr;
  engine::SceneObject *greenPanel = nullptr, *failedPanel = nullptr, *redPanel = nullptr, *yellowPanel = nullptr;
  engine::SceneObject* pausePanel = nullptr;  // on a canvas of its own, over the HUD
};

// `camera` is the main camera's object (the camera button's target until the
// departure binds it again).
Hud buildHud(engine::Scene& s, engine::SceneObject& camera);

}  // namespace content
