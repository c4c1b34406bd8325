#pragma once
// What the garage menu and its camera need from the vehicle layer, in one place.
namespace engine {
class SceneObject;
}

// The vehicle manager's current bus, or null.
engine::SceneObject* menuCurrentBus();
// Switches the current bus off, makes bus number `index` (catalogue order)
// current and switches it on. Out-of-range numbers change nothing.
void selectVehicleByIndex(int index);
// The vehicle manager's set-up of the current bus for driving (HUD, controls,
// driver input and the game's own added steps).
void setUpCurrentBusForDriving();
// The current bus's physics controller on or off.
void setMenuBusDriving(bool on);
// The follow-camera component on `cameraObject`, switched on or off.
void setFollowCameraOn(engine::SceneObject& cameraObject, bool on);
// Gives the vehicle manager the follow camera on `cameraObject` when it has none.
void adoptFollowCamera(engine::SceneObject& cameraObject);
// Enables the follow camera the vehicle manager drives.
void enableManagerFollowCamera();
