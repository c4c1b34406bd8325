#pragma once
namespace engine {
class Registry;
}

// SetLayer, RotateObject, HideOnBuild, DevicePlatform and FPSDisplay.
void registerSceneHelperComponents(engine::Registry& r);
