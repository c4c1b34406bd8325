#pragma once
// The permission screen of builds that ship their data apart from the package.
// This build does not, so its start goes straight on to "LoadingScene".
#include <string>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class SceneObject;
}

class VantuAndroidPermissions : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> askPermissionDialog;
  engine::Ref<engine::SceneObject> openSettingsDialog;
  engine::Ref<engine::SceneObject> warning;
  // The build's flag; the screen's flows run only with it.
  bool splitBinary;

  VantuAndroidPermissions();
  void onStart() override { CloseDialogAndStartLoading(); }
  void CloseDialogAndStartLoading();
  void PermissionRequestCallback(bool status, const std::string& message);
  void AskPermission();
  void OpenSettings();
};
