#include "maps/vantu_pause.hpp"

#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/widgets/image.hpp"
#include "kit/vantu_tools.hpp"
#include "maps/vantu_minimap.hpp"
#include "play/game_controller.hpp"
#include "ui/device_platform.hpp"
#include "ui/main_menu_controller.hpp"
#include "vehicle/vehicle_manager.hpp"

engine::Ref<VantuPause> VantuPause::instance;
bool (*VantuPause::dialogOpen)(engine::Scene&) = nullptr;

void VantuPause::onCreate() { instance = this; }

void VantuPause::onFrame() {
  if (MainMenuController::gameStatus != GameStatus::game_play) return;
  auto* input = engine::Engine::get().system<engine::Input>();
  if (!input) return;
  // Leaving the game pauses it; only the player resumes.
  if (input->focusLost() && !paused_) PauseGame();
  // On phones the back key arrives through the menu controller instead.
  if (input->pressed(engine::Key::Escape) && !DevicePlatform::IsMobile()) {
    // A dialog that was on top (the driving help) takes this Escape for itself.
    if (dialogOpen_ && !paused_) return;
    if (paused_)
      ResumeGame();
    else
      PauseGame();
  }
}

void VantuPause::onLateFrame() {
  // Seen after every frame's Escape handling, so whichever of us hears the key first,
  // the dialog that was open when it was pressed keeps it.
  dialogOpen_ = dialogOpen && dialogOpen(scene());
}

void VantuPause::PauseGame() {
  MapUpdate();
  VantuTools::PauseGame(true);
  paused_ = true;
  showPanel(true);
}

void VantuPause::ResumeGame() {
  VantuTools::PauseGame(false);
  paused_ = false;
  showPanel(false);
}

void VantuPause::QuitToMainMenu() { QuitGame(); }

void VantuPause::QuitGame() {
  VantuTools::PauseGame(false);
  if (VantuPause* p = instance.get()) {
    p->paused_ = false;
    p->showPanel(false);
  }
  if (GameController* gc = GameController::instance.get()) gc->ShowMainMenu();
}

void VantuPause::MapUpdate() {
  vehicle::VehicleManager* m = vehicle::VehicleManager::instance;
  player = m ? m->currentVehicle() : nullptr;
  engine::SceneObject* bus = player.get();
  if (!bus) return;
  engine::RawImage* map = pauseMapImage.get();
  engine::RawImage* mini = miniMapImage.get();
  if (map && mini) map->texture = mini->texture;
  const engine::Transform& t = bus->transform();
  if (engine::SceneObject* a = arrow.get()) {
    const engine::Vec2 at = ConvertToMinimap(t.position());
    a->transform().setLocalPosition({at.x, at.y, 0.f});
    // A marker laid out as a widget keeps that place through the layout pass.
    if (auto* r = a->component<engine::LayoutRect>()) r->anchoredPosition = at;
    angle = {0.f, 0.f, -(busYaw(t) - 90.f)};
    a->transform().setLocalEulerAngles(angle);
  }
}

engine::Vec2 VantuPause::ConvertToMinimap(const engine::Vec3& point) {
  terrainSize = {4490.f, 4500.f};
  sum = {-20.f, -120.f};
  engine::RawImage* map = pauseMapImage.get();
  engine::LayoutRect* r = map ? map->rect() : nullptr;
  // A rectangle with its anchors together is as wide as its size, even before any layout pass.
  const float w = !r ? 0.f : r->anchorMin.x == r->anchorMax.x ? r->size.x : r->rectSize().x;
  return {(point.x + sum.x) / terrainSize.x * w, (point.z + sum.y) / terrainSize.y * w};
}

void VantuPause::showPanel(bool show) {
  if (engine::SceneObject* p = pausePanel.get())
    if (p->activeSelf() != show) p->setActive(show);
}
