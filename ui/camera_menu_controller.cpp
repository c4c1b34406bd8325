/*
 * Moves one camera object between two set-ups: hung under the first child of the bus's pivot with
 * its follow camera off, or at the scene root with the follow camera on, each with its own field
 * of view. The static calls reach their state through instance. Attach records in cameraMenu the
 * object that Deattach and ChangeToCameraGame later act on.
 */
#include "ui/camera_menu_controller.hpp"

#include "engine/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene.hpp"
#include "ui/menu_vehicle.hpp"

engine::Ref<CameraMenuController> CameraMenuController::instance;

namespace {

engine::Camera* cameraOf(engine::SceneObject* o) { return o ? o->component<engine::Camera>() : nullptr; }

engine::Camera* sceneMainCamera() {
  engine::Scene* scene = CameraMenuController::instance ? &CameraMenuController::instance->scene()
                                                        : engine::Engine::get().activeScene();
  return scene ? engine::Camera::mainCamera(*scene) : nullptr;
}

}  // namespace

void CameraMenuController::onCreate() { instance = this; }

void CameraMenuController::Attach() {
  CameraMenuController* self = instance.get();
  engine::Camera* camera = sceneMainCamera();
  if (!self || !camera) return;
  engine::SceneObject& camObj = camera->object();
  // Recorded before the pivot is looked up, so a bus without a viewpoint still leaves a camera for
  // ChangeToCameraGame to hand over.
  self->cameraMenu = &camObj;
  camera->fieldOfView = kMenuFieldOfView;
  setFollowCameraOn(camObj, false);
  engine::SceneObject* bus = menuCurrentBus();
  engine::Transform* pivot = bus ? bus->transform().findChild(kPivotName) : nullptr;
  if (!pivot || pivot->childCount() == 0) return;
  camObj.transform().setParent(&pivot->child(0), false);
  // Zeroed relative to the new parent, so the camera takes over the viewpoint's own position and
  // rotation.
  camObj.transform().setLocalPosition(engine::Vec3(0.f));
  camObj.transform().setLocalEulerAngles(engine::Vec3(0.f));
}

void CameraMenuController::Deattach() {
  CameraMenuController* self = instance.get();
  if (!self) return;
  if (engine::SceneObject* cam = self->cameraMenu.get()) cam->transform().setParent(nullptr, true);
}

void CameraMenuController::ChangeToCameraGame() {
  CameraMenuController* self = instance.get();
  engine::SceneObject* cam = self ? self->cameraMenu.get() : nullptr;
  // Before any garage view the main camera is the one to hand over.
  if (!cam)
    if (engine::Camera* main = sceneMainCamera()) cam = &main->object();
  if (!cam) return;
  // Must come before enableManagerFollowCamera, which switches on only a camera the manager holds.
  adoptFollowCamera(*cam);
  cam->transform().setParent(nullptr, true);
  if (engine::Camera* c = cameraOf(cam)) c->fieldOfView = kGameFieldOfView;
  enableManagerFollowCamera();
}
