#pragma once
// Pause, resume and the return to the garage, and the pause panel's whole-route
// map with the bus marker placed when the game pauses. During a mission the game
// also pauses itself when the window loses focus or the app goes to the
// background, and Escape on a desktop opens and closes the pause.
#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"

namespace engine {
class RawImage;
class SceneObject;
class Scene;
}  // namespace engine

class VantuPause : public engine::Component {
 public:
  // Set with the scene.
  engine::Ref<engine::RawImage> pauseMapImage;
  engine::Ref<engine::RawImage> miniMapImage;
  engine::Ref<engine::SceneObject> arrow;
  engine::Ref<engine::SceneObject> pausePanel;  // shown while paused (may be unset)

  engine::Vec2 terrainSize{4490.f, 4500.f};
  engine::Vec2 sum{-20.f, -120.f};
  engine::Vec3 angle{0.f};
  engine::Ref<engine::SceneObject> player;

  static engine::Ref<VantuPause> instance;
  // Whether a player dialog is open in the scene; set by the bus registration, so the
  // pause links nothing of the dialogs.
  static bool (*dialogOpen)(engine::Scene&);

  void onCreate() override;
  void onFrame() override;
  void onLateFrame() override;

  void PauseGame();
  void ResumeGame();
  void QuitToMainMenu();
  static void QuitGame();
  void MapUpdate();
  engine::Vec2 ConvertToMinimap(const engine::Vec3& point);

  bool paused() const { return paused_; }

 private:
  void showPanel(bool show);
  bool paused_ = false;
  bool dialogOpen_ = false;  // a player dialog was open at the end of the last frame
};
