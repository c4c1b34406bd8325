#pragma once
// The driving HUD "GameHUD": indicator, lights, doors and hand-brake toggles,
// the camera and horn buttons, the gauge placeholders, the route minimap, the
// four mission panels; and the on-screen steering and pedals on a canvas of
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
};

// `camera` is the main camera's object (the camera button's target until the
// departure binds it again).
Hud buildHud(engine::Scene& s, engine::SceneObject& camera);

}  // namespace content
