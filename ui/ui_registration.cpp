/*
 * Ties string names to C++ types and members, so that components can be reached by name through
 * the registry passed in. The main menu gets fields and operations, the camera menu a type name
 * alone, and the startup components are handed to their own function. No state is kept here.
 */
#include "ui/ui_registration.hpp"

#include "engine/registry.hpp"
#include "engine/widgets/layout_rect.hpp"
#include "engine/widgets/text.hpp"
#include "ui/camera_menu_controller.hpp"
#include "ui/main_menu_controller.hpp"
#include "ui/startup_registration.hpp"

// The strings are the outside names and need not match the methods: "OnScrollBarButtonClick" runs
// selectButtonNamed and "CenterScrollOnButton" runs centreButtonNamed. A method can be renamed
// freely, but its string must stay.
void registerUiComponents(engine::Registry& r) {
  // A bus button's click calls "OnScrollBarButtonClick" with the button's own name.
  r.type<MainMenuController>("MainMenuController")
      .field("ContentsView", &MainMenuController::ContentsView)
      .field("contentButtons", &MainMenuController::contentButtons)
      .field("machineName", &MainMenuController::machineName)
      .field("travelPlanner", &MainMenuController::travelPlanner)
      .field("StationList", &MainMenuController::StationList)
      .field("lockers", &MainMenuController::lockers)
      .field("departNowButton", &MainMenuController::departNowButton)
      .field("stopPoints", &MainMenuController::stopPoints)
      .field("MenuUI", &MainMenuController::MenuUI)
      .op("OnScrollBarButtonClick", &MainMenuController::selectButtonNamed)
      .op("CenterScrollOnButton", &MainMenuController::centreButtonNamed)
      .op("OnLeftButtonClick", &MainMenuController::OnLeftButtonClick)
      .op("OnRightButtonClick", &MainMenuController::OnRightButtonClick)
      .op("QuitGame", &MainMenuController::QuitGame)
      .op("OnDeviceBackButtonClicked", &MainMenuController::OnDeviceBackButtonClicked)
      .op("OnDepartNowButtonClick", &MainMenuController::OnDepartNowButtonClick)
      .op("DisableStopPointSign", &MainMenuController::DisableStopPointSign)
      .op("ReloadActiveTrainMission", &MainMenuController::ReloadActiveTrainMission);
  r.type<CameraMenuController>("CameraMenuController");
  registerStartupComponents(r);
}
