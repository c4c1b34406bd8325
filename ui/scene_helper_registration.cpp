/*
 * Ties the helper component types to string names in the engine's registry, together with the
 * settable fields of SetLayer and RotateObject.
 */
#include "ui/scene_helper_registration.hpp"

#include "engine/registry.hpp"
#include "ui/device_platform.hpp"
#include "ui/fps_display.hpp"
#include "ui/hide_on_build.hpp"
#include "ui/rotate_object.hpp"
#include "ui/set_layer.hpp"

void registerSceneHelperComponents(engine::Registry& r) {
  r.type<SetLayer>("SetLayer")
      .field("layerName", &SetLayer::layerName)
      .field("changeChildren", &SetLayer::changeChildren);
  r.type<RotateObject>("RotateObject")
      .field("speed", &RotateObject::speed)
      .field("rotationAxes", &RotateObject::rotationAxes);
  r.type<HideOnBuild>("HideOnBuild");
  r.type<DevicePlatform>("DevicePlatform");
  // No field is listed: deltaTime is a running value updated each frame, not a setting.
  r.type<FPSDisplay>("FPSDisplay");
}
