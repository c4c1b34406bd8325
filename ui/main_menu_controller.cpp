/*
 * Keeps one bus of the garage carousel selected, with everything that depends on it in step. The
 * start-up timer, a carousel button and UpdateVehicles all lead to the two-argument
 * OnScrollBarButtonClick, which stores activeVehicle and lastSelectedButton, saves the name for
 * the next run, shows the mission and swaps the bus. Previous and next then page through the
 * missions of activeVehicle. The static gameStatus, switched to game_play at departure, decides
 * what the device's back button does.
 */
#include "ui/main_menu_controller.hpp"

#include <cctype>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/settings_store.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/layout_rect.hpp"
#include "engine/widgets/text.hpp"
#include "engine/widgets/widget_system.hpp"
#include "maps/vantu_pause.hpp"
#include "missions/vehicle_config.hpp"
#include "ui/camera_menu_controller.hpp"
#include "ui/menu_vehicle.hpp"
#include "kit/vantu_tools.hpp"
#include "ui/screen_fade.hpp"
#include "ui/text_util.hpp"

engine::Ref<MainMenuController> MainMenuController::instance;
GameStatus MainMenuController::gameStatus = GameStatus::main_menu;
// Pose of the bus in the garage, written at departure just before the bus is moved to its first
// stop.
engine::Vec3 MainMenuController::currenBusMenuPosition{0.f};
engine::Quat MainMenuController::currenBusMenuRotation{1.f, 0.f, 0.f, 0.f};

namespace {

// Does nothing for a null button or one without a "Selected" child, so the first selection, which
// has no previous button, needs no special case.
void showSelected(engine::SceneObject* button, bool on) {
  if (!button) return;
  engine::Transform* sel = button->transform().findChild("Selected");
  if (!sel) return;
  if (auto* img = sel->object().component<engine::Image>()) img->setEnabled(on);
}

}  // namespace

void MainMenuController::onCreate() { instance = this; }

void MainMenuController::onStart() {
  // The kit's hub first; the garage works on without it if its template is missing.
  try {
    VantuTools::Instance();
  } catch (const std::exception& e) {
    engine::logError(e.what());
  }
  // Runs once every component of the scene has started (the catalogue entries
  // have read their missions, the vehicle manager knows its buses), still before
  // the first garage frame is drawn.
  startTimer("StartUpSelection", 0.f, [this] { startUpSelection(); });
}

// A stored name that is empty or fits no button falls back to kDefaultBus. If that button is
// missing too, the null makes CenterScrollOnButton return at once: no bus is selected, but the
// overlay still fades.
void MainMenuController::startUpSelection() {
  engine::Engine::get().resources().releaseUnused();
  trafficSystem = scene().findObject("TrafficSystem", true);
  if (engine::SceneObject* sp = stopPoints.get()) sp->setActive(false);
  const std::string stored = trimmed(engine::Engine::get().settings().getString(kLastSelectedVehicle));
  engine::SceneObject* button = stored.empty() ? nullptr : buttonNamed(stored);
  if (!button) button = buttonNamed(kDefaultBus);
  CenterScrollOnButton(button);
  // From the loading screen's dark overlay into the garage.
  ScreenFade::FadeOut(nullptr, "");
}

engine::SceneObject* MainMenuController::buttonNamed(const std::string& name) const {
  engine::SceneObject* parent = contentButtons.get();
  if (!parent) return nullptr;
  engine::Transform* t = parent->transform().findChild(name);
  return t ? &t->object() : nullptr;
}

void MainMenuController::CenterScrollOnButton(engine::SceneObject* button) {
  if (!button || trimmed(button->name()).empty()) return;
  OnScrollBarButtonClick(button, false);
  engine::LayoutRect* strip = ContentsView.get();
  if (!strip) return;
  // The strip's and buttons' rectangles come from the layout pass; make sure
  // one has run (this happens before the first frame is drawn).
  if (auto* widgets = engine::Engine::get().system<engine::WidgetSystem>()) widgets->build(scene());
  engine::Transform* viewportT = strip->transform().parent();
  engine::LayoutRect* viewport = viewportT ? viewportT->object().component<engine::LayoutRect>() : nullptr;
  const float w = viewport ? viewport->rectSize().x : 0.f;
  auto* rect = button->component<engine::LayoutRect>();
  const float x = rect ? rect->localPivotPosition().x : button->transform().localPosition().x;
  // With a viewport 800 wide and a button at x = 1000, the strip goes to 400 − 1000 = −600, which
  // puts the button at 400, the middle. Without a viewport w is 0 and the button lands on the left
  // edge.
  strip->anchoredPosition = {w * 0.5f - x, strip->anchoredPosition.y};
}

void MainMenuController::selectButtonNamed(const std::string& name) { OnScrollBarButtonClick(buttonNamed(name)); }
void MainMenuController::centreButtonNamed(const std::string& name) { CenterScrollOnButton(buttonNamed(name)); }

void MainMenuController::OnScrollBarButtonClick(engine::SceneObject* button) { OnScrollBarButtonClick(button, false); }

// With flag true the planner keeps the mission it shows; the rest of the selection is redone
// either way.
void MainMenuController::OnScrollBarButtonClick(engine::SceneObject* button, bool flag) {
  if (!button || trimmed(button->name()).empty()) return;
  // Looked up before any state changes, so a button without a VehicleConfig leaves the previous
  // selection whole.
  VehicleConfig* vehicle = button->component<VehicleConfig>();
  if (!vehicle) {
    engine::logWarning("bus button '", button->path(), "' carries no VehicleConfig; ignored");
    return;
  }
  // Old highlight off before the new one goes on: clicking the selected button again must leave it
  // lit.
  showSelected(lastSelectedButton.get(), false);
  lastSelectedButton = button;
  showSelected(button, true);
  activeVehicle = vehicle;
  if (engine::Text* t = machineName.get()) t->text = vehicle->vehicleName;
  if (engine::SceneObject* depart = departNowButton.get()) depart->setActive(true);
  auto& store = engine::Engine::get().settings();
  store.setString(kLastSelectedVehicle, button->name());
  store.save();
  if (!flag) showMission(vehicle->GetActualMission());
  CameraMenuController::Deattach();
  // The value of vehiclePrefabName serves as the catalogue index, so its order has to match the
  // vehicle manager's list of buses.
  selectVehicleByIndex(static_cast<int>(vehicle->vehiclePrefabName));
  CameraMenuController::Attach();
}

void MainMenuController::OnLeftButtonClick() {
  if (VehicleConfig* v = activeVehicle.get()) showMission(v->GetPreviousMission());
}

void MainMenuController::OnRightButtonClick() {
  if (VehicleConfig* v = activeVehicle.get()) showMission(v->GetNextMission());
}

VehicleConfig* MainMenuController::GetActiveVehicle() {
  MainMenuController* m = instance.get();
  return m ? m->activeVehicle.get() : nullptr;
}

// Static, so it looks the controller up by object name in the active scene. Reselecting with flag
// true renews name, highlight and bus without resetting the planner to the actual mission.
void MainMenuController::UpdateVehicles() {
  engine::Scene* scene = engine::Engine::get().activeScene();
  if (!scene) return;
  for (VehicleConfig* v : scene->findComponents<VehicleConfig>(true)) v->UpdateLabels();
  engine::SceneObject* o = scene->findObject("MainMenuController", true);
  MainMenuController* m = o ? o->component<MainMenuController>() : nullptr;
  if (!m) return;
  if (VehicleConfig* v = m->activeVehicle.get()) m->OnScrollBarButtonClick(&v->object(), true);
}

void MainMenuController::QuitGame() { engine::Engine::get().requestQuit(); }

void MainMenuController::OnDeviceBackButtonClicked() {
  engine::logInfo("Game status: ", gameStatus == GameStatus::game_play ? "game_play" : "main_menu");
  if (gameStatus == GameStatus::game_play) {
    if (VantuPause* pause = VantuPause::instance.get()) pause->PauseGame();
  } else if (gameStatus == GameStatus::main_menu) {
    QuitGame();
  }
}
