#pragma once
// Switches the main camera between the garage view of the selected bus (hung on
// the bus's "CameraMenuPivot" viewpoint) and the follow camera of a mission.
#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class SceneObject;
}

class CameraMenuController : public engine::Component {
 public:
  static constexpr float kMenuFieldOfView = 40.f;
  static constexpr float kGameFieldOfView = 60.f;
  static constexpr const char* kPivotName = "CameraMenuPivot";

  engine::Ref<engine::SceneObject> cameraMenu;  // the main camera, captured by Attach

  static engine::Ref<CameraMenuController> instance;

  void onCreate() override;

  // Garage view on the current bus.
  static void Attach();
  // Frees the camera from the bus it hangs on (keeps its world pose).
  static void Deattach();
  // Hands the camera to the follow camera.
  static void ChangeToCameraGame();
};
