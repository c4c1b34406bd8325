/*
 * Gives the bus components their text names in the engine's registry: the type, the fields that
 * can be set and the methods that can be called by name. It also hands VantuPause a way to ask
 * whether a player dialog is open. It runs no component code itself, it only stores names and
 * member pointers, so it has to run before anything looks one of these names up. A new component
 * needs its header above and a block in the function below.
 */
#include "bus/bus_registration.hpp"

#include "bus/bus_horn.hpp"
#include "bus/bus_telemetry.hpp"
#include "bus/device_back_button.hpp"
#include "bus/door_controller.hpp"
#include "bus/driver_input.hpp"
#include "bus/gauges.hpp"
#include "bus/hud_binding.hpp"
#include "bus/keyboard_controller.hpp"
#include "bus/player_dialogs.hpp"
#include "bus/lights_controller.hpp"
#include "bus/steering_wheel_controller.hpp"
#include "bus/trailer_controller.hpp"
#include "bus/ui_button_target.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/registry.hpp"
#include "engine/render/material.hpp"
#include "engine/scene.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/text.hpp"
#include "engine/widgets/selectable.hpp"
#include "maps/vantu_pause.hpp"
#include "vehicle/bus_physics_controller.hpp"

// The compiler checks the member pointers but not the strings. A member left out here still
// compiles and simply can't be reached by name. Each bound member must be accessible from this
// free function, so making one private breaks the build here.
void registerBusComponents(engine::Registry& r) {
  // The hook is a static of VantuPause, so this one assignment serves whatever scene is passed in.
  // The lambda captures nothing and searches on each call, so it never holds on to a dialog from a
  // scene that has gone.
  VantuPause::dialogOpen = [](engine::Scene& s) {
    // A scene without PlayerDialogs gives null, which counts as no dialog open.
    const PlayerDialogs* d = s.findComponent<PlayerDialogs>(true);
    return d && d->anyOpen();
  };
  // Text name and member are given separately: renaming the C++ member openingSpeed leaves the
  // name "openingSpeed" as it was, and changing the string cuts off whatever still uses the old
  // one.
  r.type<DoorController>("DoorController")
      .field("listOfDoors", &DoorController::listOfDoors)
      .field("openingSpeed", &DoorController::openingSpeed)
      .field("doorSound", &DoorController::doorSound)
      .op("OnDoorOpenClose", &DoorController::OnDoorOpenClose)
      .op("OpenDoor", &DoorController::OpenDoor)
      .op("CloseDoor", &DoorController::CloseDoor);
  r.type<UiButtonTarget>("UiButtonTarget")
      .field("target", &UiButtonTarget::target)
      .field("targetFunction", &UiButtonTarget::targetFunction)
      .op("OnToggleChange", &UiButtonTarget::OnToggleChange)
      .op("OnButtonClicked", &UiButtonTarget::OnButtonClicked);
  // Registered by type name alone, with no fields to set and no methods to call by name.
  r.type<KeyboardController>("KeyboardController");
  // The same type the dialogOpen hook searches for. anyOpen has no text name, as the hook calls it
  // directly from C++.
  r.type<PlayerDialogs>("PlayerDialogs")
      .field("confirmQuit", &PlayerDialogs::confirmQuit)
      .field("helpCard", &PlayerDialogs::helpCard)
      .field("styleChooser", &PlayerDialogs::styleChooser)
      .field("optionsPanel", &PlayerDialogs::optionsPanel)
      .field("qualityText", &PlayerDialogs::qualityText)
      .field("volumeText", &PlayerDialogs::volumeText)
      .field("sensitivityText", &PlayerDialogs::sensitivityText)
      .field("styleText", &PlayerDialogs::styleText)
      .field("wheelControl", &PlayerDialogs::wheelControl)
      .field("buttonControl", &PlayerDialogs::buttonControl)
      .op("AskQuit", &PlayerDialogs::AskQuit)
      .op("ConfirmQuit", &PlayerDialogs::ConfirmQuit)
      .op("CancelQuit", &PlayerDialogs::CancelQuit)
      .op("ShowHelp", &PlayerDialogs::ShowHelp)
      .op("HideHelp", &PlayerDialogs::HideHelp)
      .op("ShowOptions", &PlayerDialogs::ShowOptions)
      .op("HideOptions", &PlayerDialogs::HideOptions)
      .op("QualityNext", &PlayerDialogs::QualityNext)
      .op("QualityPrevious", &PlayerDialogs::QualityPrevious)
      .op("SteeringMore", &PlayerDialogs::SteeringMore)
      .op("SteeringLess", &PlayerDialogs::SteeringLess)
      .op("VolumeUp", &PlayerDialogs::VolumeUp)
      .op("VolumeDown", &PlayerDialogs::VolumeDown)
      .op("StyleWheel", &PlayerDialogs::StyleWheel)
      .op("StyleButtons", &PlayerDialogs::StyleButtons)
      .op("StyleNext", &PlayerDialogs::StyleNext);
  // The two ops are the methods BusHorn::onFrame calls for the H key, so a change to either one
  // reaches both the button and the key.
  r.type<BusHorn>("BusHorn")
      .field("horn", &BusHorn::horn)
      .op("OnButtonHornDown", &BusHorn::OnButtonHornDown)
      .op("OnButtonHornUp", &BusHorn::OnButtonHornUp);
  // The numbers are written out by hand, not taken from the enumerators, so reordering the enum
  // needs the same change here. The text name is the bare "Action", though the C++ type is nested
  // in DeviceBackButton.
  r.enumeration<DeviceBackButton::Action>("Action", {{"exit", 0}, {"custom", 1}});
  r.type<DeviceBackButton>("DeviceBackButton")
      .field("action", &DeviceBackButton::action)
      .field("targetObject", &DeviceBackButton::targetObject)
      .field("functionTarget", &DeviceBackButton::functionTarget)
      .op("performAcition", &DeviceBackButton::performAcition);
  r.type<DriverInput>("DriverInput")
      .field("steerAxis", &DriverInput::steerAxis)
      .field("continuousForwardReverse", &DriverInput::continuousForwardReverse);
  // One op and no fields: Refresh can be called by name, but nothing can be set.
  r.type<BusTelemetry>("BusTelemetry").op("Refresh", &BusTelemetry::Refresh);
  r.type<HudBinding>("HudBinding");
  // Six lamp lists but five materials: the left and right directional lists have a single
  // directional material between them, while the other four lists have one each.
  r.type<LightsController>("LightsController")
      .field("listOfDirectionalLightLeft", &LightsController::listOfDirectionalLightLeft)
      .field("listOfDirectionalLightRight", &LightsController::listOfDirectionalLightRight)
      .field("listOfBackNightLight", &LightsController::listOfBackNightLight)
      .field("listOfFrontNightLight", &LightsController::listOfFrontNightLight)
      .field("listOfRearLight", &LightsController::listOfRearLight)
      .field("listOfBrakeLight", &LightsController::listOfBrakeLight)
      .field("materialDirecionalLight", &LightsController::materialDirecionalLight)
      .field("materialBackNightLight", &LightsController::materialBackNightLight)
      .field("materialFrontNightLight", &LightsController::materialFrontNightLight)
      .field("materialRearLight", &LightsController::materialRearLight)
      .field("materialBrakeLight", &LightsController::materialBrakeLight)
      .op("OnDirectionalLightLeftOnOff", &LightsController::OnDirectionalLightLeftOnOff)
      .op("OnDirectionalLightRightOnOff", &LightsController::OnDirectionalLightRightOnOff)
      .op("OnNighLightOnOff", &LightsController::OnNighLightOnOff)
      .op("directionLight", &LightsController::directionLight)
      .op("blinkDirectionalLightLeft", &LightsController::blinkDirectionalLightLeft)
      .op("blinkDirectionalLightRight", &LightsController::blinkDirectionalLightRight)
      .op("offDirectionalLightLeft", &LightsController::offDirectionalLightLeft)
      .op("offDirectionalLightRight", &LightsController::offDirectionalLightRight)
      .op("rearLights", &LightsController::rearLights)
      .op("brakeLights", &LightsController::brakeLights);
  r.type<SpeedometerController>("SpeedometerController")
      .field("maxDisplayedSpeed", &SpeedometerController::maxDisplayedSpeed)
      .field("textSpeed", &SpeedometerController::textSpeed)
      .field("imageNeedle", &SpeedometerController::imageNeedle)
      .field("needleOffset", &SpeedometerController::needleOffset);
  // Shares the names imageNeedle and needleOffset with SpeedometerController. Each chain binds
  // them to its own class's members, so a change to one gauge's fields has to be repeated here for
  // the other.
  r.type<TachometerController>("TachometerController")
      .field("maxDisplayedRMP", &TachometerController::maxDisplayedRMP)
      .field("textRMP", &TachometerController::textRMP)
      .field("imageNeedle", &TachometerController::imageNeedle)
      .field("needleOffset", &TachometerController::needleOffset);
  r.type<SteeringWheelController>("SteeringWheelController")
      .field("steeringWheel", &SteeringWheelController::steeringWheel)
      .field("vehicleController", &SteeringWheelController::vehicleController);
  r.type<TrailerController>("TrailerController")
      .field("trailer", &TrailerController::trailer)
      .field("vehicleController", &TrailerController::vehicleController);
}
