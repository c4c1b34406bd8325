/*
 * Switches the permission dialogs on and off and moves on to "LoadingScene" once permission is
 * granted. AskPermission and OpenSettings do something only when splitBinary is set, while the
 * callback acts on its arguments alone.
 */
#include "kit/vantu_android_permissions.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_manager.hpp"
#include "engine/scene_object.hpp"
#include "kit/vantu_build_config.hpp"

namespace {
// A reference that resolves to null is skipped, so a screen may leave out any of its dialogs.
void show(const engine::Ref<engine::SceneObject>& o, bool on) {
  if (engine::SceneObject* p = o.get()) p->setActive(on);
}
}  // namespace

VantuAndroidPermissions::VantuAndroidPermissions() : splitBinary(VantuBuildConfig::SPLIT_ANDROID_BINARY) {}

void VantuAndroidPermissions::CloseDialogAndStartLoading() {
  show(warning, false);
  show(askPermissionDialog, false);
  show(openSettingsDialog, false);
  engine::Engine::get().scenes().load("LoadingScene");
}

void VantuAndroidPermissions::PermissionRequestCallback(bool status, const std::string& message) {
  engine::logInfo("PermissionRequestCallback: ", message);
  if (status) {
    CloseDialogAndStartLoading();
    return;
  }
  // Only this exact message counts as a final refusal. Any other failure offers the ask dialog
  // again, so one of the two dialogs is on and the other off.
  const bool forever = message == "PERMISSION_FOREVER_DENIED";
  show(askPermissionDialog, !forever);
  show(openSettingsDialog, forever);
  show(warning, true);
}

void VantuAndroidPermissions::AskPermission() {
  if (splitBinary) show(warning, true);
}

void VantuAndroidPermissions::OpenSettings() {
  if (!splitBinary) return;
  // The application's settings page is reached through the Android runtime,
  // which a build for this platform does not carry.
  try {
    throw std::runtime_error("no Android runtime in this build to open the application's settings");
  } catch (const std::exception& e) {
    engine::logError("VantuAndroidPermissions.OpenSettings: ", e.what());
  }
}
