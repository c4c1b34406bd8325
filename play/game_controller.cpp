/*
 * Carries a mission from the first boarding to the return to the garage. LockBus holds the bus at
 * a stop, and ReleaseBus frees it, counts the stop and goes on to completeMission when none
 * remain. Completion and failure each show a panel, play a sound and start a three-second timer
 * that ends in ShowMainMenu, which clears the run and puts the bus back. The stop count, the lock
 * and the unlock flag are static, so the static methods share them without needing an instance,
 * and most of them do less rather than fail when there is none.
 */
#include "play/game_controller.hpp"

#include "engine/engine.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/registry.hpp"
#include "engine/scene.hpp"
#include "engine/settings_store.hpp"
#include "engine/widgets/canvas.hpp"
#include "engine/widgets/selectable.hpp"
#include "missions/vehicle_config.hpp"
#include "play/current_bus.hpp"
#include "play/game_sounds.hpp"
#include "play/passenger_controller.hpp"
#include "play/passenger_spawner.hpp"
#include "road/bus_stop.hpp"
#include "road/path_finder.hpp"
#include "road/waypoint.hpp"
#include "ui/camera_menu_controller.hpp"
#include "ui/main_menu_controller.hpp"
#include "ui/screen_fade.hpp"

// ReleaseBus counts this down by one per served stop, so it has to hold the route's number of
// stops before the first release.
int GameController::totalStopPointsCount = 0;
bool GameController::isBusLocked = false;
bool GameController::unlockNext = false;
engine::Ref<GameController> GameController::instance;

namespace {
// The garage comes back through the screen fade: dark, the switch at full
// opacity, then light again. Without an overlay it comes back at once.
void returnToGarage(GameController& gc) {
  // The string is also the name ShowMainMenu is registered under in registerPlayComponents, so the
  // two have to change together.
  if (ScreenFade::instance)
    ScreenFade::Fade(&gc.object(), "ShowMainMenu");
  else
    gc.ShowMainMenu();
}
}  // namespace

namespace {
// Falls back to the active scene while no controller exists; the result can still be null, which
// findToggle checks.
engine::Scene* sceneOfInstance() {
  if (GameController* gc = GameController::instance.get()) return &gc->scene();
  return engine::Engine::get().activeScene();
}

// The cached toggle, or the one found by name (cached when there is a controller).
engine::Toggle* findToggle(engine::Ref<engine::Toggle> GameController::*cache, const char* name) {
  // The cache is passed as a pointer to member, so one function serves both buttons. An object
  // that is missing, or has no Toggle, stores null, and the next call searches by name again.
  GameController* gc = GameController::instance.get();
  if (gc)
    if (engine::Toggle* t = (gc->*cache).get()) return t;
  engine::Scene* s = sceneOfInstance();
  engine::SceneObject* o = s ? s->findObject(name, true) : nullptr;
  engine::Toggle* t = o ? o->component<engine::Toggle>() : nullptr;
  if (gc) gc->*cache = t;
  return t;
}

// Moving a body does not take away its speed; without this the bus would arrive in the garage
// still rolling or spinning from the drive.
void atRest(engine::SceneObject& o) {
  if (auto* body = o.component<engine::RigidBody>()) {
    body->setVelocity(engine::Vec3(0.f));
    body->setAngularVelocity(engine::Vec3(0.f));
  }
}

// The rotation is the identity, scalar part first, so the piece ends up aligned with its parent. A
// null transform, as from a child that was not found, is skipped.
void placeLocal(engine::Transform* t, const float (&p)[3]) {
  if (!t) return;
  t->setLocalPosition({p[0], p[1], p[2]});
  t->setLocalRotation(engine::Quat(1.f, 0.f, 0.f, 0.f));
  atRest(t->object());
}

void setButtonsInteractable(bool on) {
  if (engine::Toggle* d = GameController::GetButtonDoorOpenClose()) d->setInteractable(on);
  if (engine::Toggle* h = GameController::GetButtonHandBrake()) h->setInteractable(on);
}

// Undoes the camera part of LockBus. The camera leaves the pivot before following resumes, since
// as a child of the bus it would also be carried along by the bus's own movement.
void cameraToFollow() {
  if (engine::Transform* cam = mainCameraTransform()) cam->setParent(nullptr, true);
  setFollowCameraEnabled(true);
}
}  // namespace

void GameController::onCreate() { instance = this; }
void GameController::onStart() { missionFailed = false; }

// The driver loses both buttons first, then the hand brake is put on from code. If the bus has no
// boarding pivot, the bus is still locked and the camera stays where it was with following
// switched off.
void GameController::LockBus() {
  isBusLocked = true;
  setButtonsInteractable(false);
  if (engine::Toggle* h = GetButtonHandBrake()) h->setIsOn(true);
  setFollowCameraEnabled(false);
  engine::SceneObject* bus = currentBusObject();
  engine::Transform* pivot = bus ? bus->transform().findDescendant("PivotBordingCamera") : nullptr;
  engine::Transform* cam = mainCameraTransform();
  if (pivot && cam) {
    cam->setParent(pivot, false);
    cam->setLocalPosition(engine::Vec3(0.f));
    cam->setLocalRotation(engine::Quat(1.f, 0.f, 0.f, 0.f));
  }
}

// Takes the first waypoint in path order whose stop is still to be served. SeatPassenger clears
// stopHere before calling this, otherwise the stop just served would be chosen again. When no stop
// is left, nextWaypoint keeps its old value.
void GameController::SetNextWaypoint() {
  for (const auto& ref : PathFinder::arrayOfPath) {
    Waypoint* w = ref.get();
    BusStop* stop = w ? w->stop() : nullptr;
    if (stop && stop->stopHere) {
      PathFinder::nextWaypoint = w;
      return;
    }
  }
}

// Closes the doors but leaves the hand brake as LockBus set it. With two stops left the count
// drops to 1 and the stop chime plays; at the next release it drops to 0 and the mission
// completes. unlockNext is cleared before that, because completeMission sets it.
void GameController::ReleaseBus() {
  isBusLocked = false;
  setButtonsInteractable(true);
  if (engine::Toggle* d = GetButtonDoorOpenClose()) d->setIsOn(false);
  cameraToFollow();
  totalStopPointsCount -= 1;
  unlockNext = false;
  if (totalStopPointsCount > 0) {
    sounds::playEffect(sounds::kStopChime);
    return;
  }
  completeMission();
}

// Finishing mission 3 writes the unlock key for mission 4 of the same bus. Without an active
// vehicle nothing is stored, but the panel, the chime and the return still follow.
void GameController::completeMission() {
  GameController* gc = instance.get();
  if (gc) showPanel(gc->greenInfoPanel, true);
  sounds::playEffect(sounds::kRouteChime);
  if (VehicleConfig* v = MainMenuController::GetActiveVehicle()) {
    auto& store = engine::Engine::get().settings();
    store.setInt(VehicleConfig::unlockKey(v->busName(), v->actual_mission_number + 1), 1);
    // Written out now: closing the game before the garage comes back keeps the unlock.
    store.save();
  }
  // Read by ShowMainMenu when the timer has run out, so the menu moves on after the bus is back in
  // place.
  unlockNext = true;
  if (gc) gc->startTimer("ShowMainMenu", 3.f, [gc] { returnToGarage(*gc); });
}

// Unlike ReleaseBus this leaves the stop count, the doors and the chimes alone. It does nothing on
// an unlocked bus, so the camera is not disturbed during normal driving.
void GameController::abandonBoarding() {
  if (!isBusLocked) return;
  isBusLocked = false;
  setButtonsInteractable(true);
  cameraToFollow();
}

void GameController::MissionFailed() { ShowMissionFailedPanel(true); }

void GameController::ShowMissionFailedPanel(bool show) {
  GameController* gc = instance.get();
  if (!gc) return;
  engine::SceneObject* panel = gc->missionFailedPanel.get();
  // Without a panel the flag alone keeps repeated failures to one return.
  const bool up = panel ? panel->activeSelf() : gc->missionFailed;
  // Acts on a change of state alone: a second failure while the panel is up starts neither another
  // sound nor another timer. Hiding clears the flag too, so the next mission can fail again.
  if (show && !up) {
    gc->missionFailed = true;
    if (panel) panel->setActive(true);
    sounds::playEffect(sounds::kFailure);
    gc->startTimer("ShowMainMenu", 3.f, [gc] { returnToGarage(*gc); });
  } else if (!show && up) {
    gc->missionFailed = false;
    if (panel) panel->setActive(false);
  }
}

// An unset panel is ignored, and setActive is called just when the state really changes.
void GameController::showPanel(const engine::Ref<engine::SceneObject>& panel, bool show) {
  engine::SceneObject* p = panel.get();
  if (!p) return;
  if (show && !p->activeSelf()) p->setActive(true);
  else if (!show && p->activeSelf()) p->setActive(false);
}

void GameController::ShowRedInfoPanel(bool show) {
  if (GameController* gc = instance.get()) showPanel(gc->redInfoPanel, show);
}

void GameController::ShowYellowInfoPanel(bool show) {
  if (GameController* gc = instance.get()) showPanel(gc->yellowInfoPanel, show);
}

// Leaves the count of stops still to serve untouched.
void GameController::clearBoarding() {
  isBusLocked = false;
  PassengerSpawner::passengersCount = 0;
  // The seated figures go with the mission, so the seats fill from the first again.
  PassengerController::CURRENT_SEAT = 1;
  setButtonsInteractable(true);
}

void GameController::lampsOff() {
  // The lamp switches go off first: their relays still point at this bus.
  for (const char* name : {"ToggleLeftSign", "ToggleRightSign", "ToggleLights"})
    if (engine::SceneObject* o = scene().findObject(name, true))
      if (auto* t = o->component<engine::Toggle>(); t && t->isOn) t->setIsOn(false);
  // Lamps the keyboard switched on have no switch; they are told directly.
  engine::SceneObject* bus = currentBusObject();
  engine::Transform* lights = bus ? bus->transform().findChild("Lights") : nullptr;
  // A bus without a "Lights" child has nothing to tell, and the switches above are already off by
  // then.
  if (!lights) return;
  engine::callByName(lights->object(), "OnDirectionalLightLeftOnOff", false);
  engine::callByName(lights->object(), "OnDirectionalLightRightOnOff", false);
  engine::callByName(lights->object(), "OnNighLightOnOff", false);
}

// Runs after completion and after failure alike, so it clears both outcomes. The boarding and the
// lamps are dealt with while the bus is still where the drive ended; the bus is then moved, and
// the menu and its camera come back last.
void GameController::ShowMainMenu() {
  DestroySeatPassenger();
  DestroyLineRenderer();
  clearBoarding();
  ShowMissionFailedPanel(false);
  showPanel(greenInfoPanel, false);
  lampsOff();
  if (engine::SceneObject* hud = gameHUD.get()) hud->setActive(false);
  if (engine::Canvas* mc = mobileControl.get()) mc->setEnabled(false);
  setFollowCameraSmoothFollow();
  // Following stops before the bus is moved and before the menu camera is attached below.
  setFollowCameraEnabled(false);
  setCurrentBusDriving(false);

  if (engine::SceneObject* bus = currentBusObject()) {
    engine::Transform& bt = bus->transform();
    const engine::Vec3 pos = MainMenuController::currenBusMenuPosition;
    const engine::Quat rot = MainMenuController::currenBusMenuRotation;
    // The articulated bus is one piece of a set, so its parent takes the garage pose. The pieces
    // keep their own offsets from the drive when the set moves, so the motor bus goes to the set's
    // origin and the connection and trailer to their fixed local poses.
    if (bus->name() == kArticulatedBusName && bt.parent()) {
      engine::Transform* set = bt.parent();
      set->setPosition(pos);
      set->setRotation(rot);
      bt.setLocalPosition(engine::Vec3(0.f));
      bt.setLocalRotation(engine::Quat(1.f, 0.f, 0.f, 0.f));
      atRest(*bus);
      placeLocal(set->findChild("Conection"), kConectionLocal);
      placeLocal(set->findChild("Trailer"), kTrailerLocal);
    } else {
      bt.setPosition(pos);
      bt.setRotation(rot);
      atRest(*bus);
    }
  }

  if (engine::SceneObject* menu = mainMenu.get()) menu->setActive(true);
  CameraMenuController::Attach();
  MainMenuController::gameStatus = GameStatus::main_menu;
  // Comes after the status is main_menu again, so the menu's step to the right happens as it would
  // in the garage.
  if (unlockNext) {
    if (MainMenuController* m = MainMenuController::instance.get()) m->OnRightButtonClick();
    // Advanced once: a later failure or quit must not skip another mission.
    unlockNext = false;
  }
}

// Goes by tag over the whole scene, so any object tagged "Seat" is removed, whichever bus it sits
// in.
void GameController::DestroySeatPassenger() {
  for (engine::SceneObject* o : scene().findAllWithTag("Seat")) scene().destroy(*o);
}

void GameController::DestroyLineRenderer() {
  for (engine::SceneObject* o : scene().findAllWithTag("LineRenderer")) scene().destroy(*o);
}

engine::Toggle* GameController::GetButtonHandBrake() {
  return findToggle(&GameController::buttonHandBrake, "ToggleHandBrake");
}

engine::Toggle* GameController::GetButtonDoorOpenClose() {
  return findToggle(&GameController::buttonDoorOpenClose, "ToggleDoors");
}
