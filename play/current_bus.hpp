#pragma once
// The few things the mission run needs from the vehicle layer, in one place.
namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

// The object of the vehicle manager's current bus, or null when there is none.
engine::SceneObject* currentBusObject();
// The physics controller of the current bus: on while driving, off in the garage.
void setCurrentBusDriving(bool on);
// The follow camera on the main camera.
void setFollowCameraEnabled(bool on);
void setFollowCameraSmoothFollow();
// The transform of the scene's main camera, or null.
engine::Transform* mainCameraTransform();
// Writes the current bus's hand-brake input (0 or 1) directly.
void setCurrentBusHandBrake(float value);
