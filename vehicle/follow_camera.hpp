#pragma once
// Moves its object (the camera) after a bus in one of three views: the driver's
// fixed viewpoint, a damped follow from behind and above, and an orbit that the
// player drags around the bus. Key C steps to the next view.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"

namespace engine {
class Material;
}

namespace vehicle {

enum class FollowCameraMode { fixedView = 0, smoothFollow = 1, orbit = 2 };

class FollowCamera : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> target;  // the bus
  FollowCameraMode mode = FollowCameraMode::smoothFollow;
  std::string viewpointName = "DriverView";  // child of the bus for the fixed view
  float followDistance = 14.f;               // m behind
  float followHeight = 5.f;                  // m above
  float followDamping = 4.f;                 // 1/s: how fast the camera catches up
  float lookHeight = 1.5f;                   // m above the bus origin that the camera looks at
  float orbitDistance = 16.f;
  float orbitDegreesPerPixel = 0.3f;
  bool keyChangesView = true;
  float lowestHeight = -1e9f;
  bool keepOutOfWalls = true;  // the follow view comes in front of a still wall behind the bus  // the camera never goes lower (a water surface below it)
  std::shared_ptr<engine::Material> glassMaterial;  // the bus windows, for per-view looks

  // Runs every frame after the camera has moved; the game adds its per-view steps.
  std::vector<std::function<void(FollowCamera&)>> viewSteps;

  void nextView();  // fixed -> smooth follow -> orbit -> fixed
  void setMode(int m);
  int modeIndex() const { return static_cast<int>(mode); }
  bool hasTarget() const { return static_cast<bool>(target); }

  void onEnable() override;
  void onFrame() override;
  void onLateFrame() override;

  float orbitYaw() const { return orbitYaw_; }

 private:
  void follow(float dt, bool snap);
  bool snap_ = true;
  bool dragging_ = false;
  engine::Vec2 dragFrom_{0.f};
  int dragId_ = 0;
  float orbitYaw_ = 0.f, orbitPitch_ = 20.f;
  float yaw_ = 0.f, height_ = 0.f;  // the follow view's damped heading (radians) and ground height
};

}  // namespace vehicle
