/*
 * Tells the engine's registry the names of the play components, their fields and the operations
 * that can be called on them. registerPlayComponents is the way in: it defines the clips, adds the
 * game status and the types, and leaves lights, signs, sea and traffic cars to
 * registerRoadRuleComponents. Each field or operation pairs a string with a pointer to member, so
 * the compiler checks the member but not the string. Renaming a member therefore leaves its
 * registered name as it was, while changing the string breaks whatever still uses the old one.
 */
#include "play/play_registration.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/registry.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/resources.hpp"
#include "engine/widgets/canvas.hpp"
#include "engine/widgets/text.hpp"
#include "play/audio_options.hpp"
#include "play/call_passengers.hpp"
#include "play/car_color.hpp"
#include "play/city_sounds.hpp"
#include "play/driver_guide.hpp"
#include "play/game_controller.hpp"
#include "play/game_sounds.hpp"
#include "play/passenger_animator.hpp"
#include "play/passenger_controller.hpp"
#include "play/passenger_spawner.hpp"
#include "play/passenger_waypoint.hpp"
#include "play/ocean_trigger.hpp"
#include "play/stop_sign_trigger.hpp"
#include "play/trafic_light_controller.hpp"
#include "play/traffic_system_vehicle.hpp"
#include "road/waypoint.hpp"

namespace {
// Declared here because the call comes before the definition further down. Both unnamed namespace
// blocks are the same namespace within one source file, so this is the same function.
void registerRoadRuleComponents(engine::Registry& r);
}

void registerPlayComponents(engine::Registry& r) {
  // Scene files name the game's clips, so they are known before any is read.
  sounds::defineClips();
  // The numbers are written by hand and have to match the enumerators of GameStatus; reordering
  // that enum would not change this table.
  r.enumeration<GameStatus>("GameStatus", {{"main_menu", 0}, {"game_play", 1}});

  // The panels and menu objects are set from outside through these names. missionFailed, the two
  // cached buttons and the static run state are left out, as the code fills them while it runs.
  // ShowMainMenu has to stay among the operations under this exact name, because returnToGarage
  // passes it to the screen fade as a string.
  r.type<GameController>("GameController")
      .field("mainMenu", &GameController::mainMenu)
      .field("gameHUD", &GameController::gameHUD)
      .field("mobileControl", &GameController::mobileControl)
      .field("missionFailedPanel", &GameController::missionFailedPanel)
      .field("redInfoPanel", &GameController::redInfoPanel)
      .field("yellowInfoPanel", &GameController::yellowInfoPanel)
      .field("greenInfoPanel", &GameController::greenInfoPanel)
      .field("listOfStopPoint", &GameController::listOfStopPoint)
      .op("ShowMainMenu", &GameController::ShowMainMenu)
      .op("DestroySeatPassenger", &GameController::DestroySeatPassenger)
      .op("DestroyLineRenderer", &GameController::DestroyLineRenderer);

  // prefabIndex and dontNeedToSpawn are working state and are not registered, so they begin from
  // the defaults in the class.
  r.type<PassengerSpawner>("PassengerSpawner")
      .field("listOfPrefabPassengers", &PassengerSpawner::listOfPrefabPassengers)
      .field("listOfPassengersSpawnPoints", &PassengerSpawner::listOfPassengersSpawnPoints)
      .op("SpawnPassengers", &PassengerSpawner::SpawnPassengers);

  // The references may stay unset, while dockingRange and messageSeconds have defaults of 60 m and
  // 4 s. The times, counts and names the guide remembers between frames are private and have no
  // entry.
  r.type<DriverGuide>("DriverGuide")
      .field("nextStopText", &DriverGuide::nextStopText)
      .field("dockingPanel", &DriverGuide::dockingPanel)
      .field("dockingText", &DriverGuide::dockingText)
      .field("messagePanel", &DriverGuide::messagePanel)
      .field("messageText", &DriverGuide::messageText)
      .field("wrongWayPanel", &DriverGuide::wrongWayPanel)
      .field("summaryText", &DriverGuide::summaryText)
      .field("plannerRecord", &DriverGuide::plannerRecord)
      .field("dockingRange", &DriverGuide::dockingRange)
      .field("messageSeconds", &DriverGuide::messageSeconds);

  // These are tuning values; the pose itself is driven through setBool and setFloat, as
  // PassengerController does in its physics step.
  r.type<PassengerAnimator>("PassengerAnimator")
      .field("stepsPerSecond", &PassengerAnimator::stepsPerSecond)
      .field("swingDegrees", &PassengerAnimator::swingDegrees)
      .field("stairLiftDegrees", &PassengerAnimator::stairLiftDegrees);

  // SetNextWaypointIndex is an operation that takes an argument, the index of the path point to
  // head for. The progress of a walk, meaning seat, walkingStairs, waypointIndex and walking, is
  // not registered, so a new passenger starts standing, on level ground, with index 0.
  // listOfWaypoints has an entry although it is filled at spawning.
  r.type<PassengerController>("PassengerController")
      .field("animator", &PassengerController::animator)
      .field("prefabSeatPassenger", &PassengerController::prefabSeatPassenger)
      .field("walkingSpeed", &PassengerController::walkingSpeed)
      .field("lookAtSpeed", &PassengerController::lookAtSpeed)
      .field("listOfWaypoints", &PassengerController::listOfWaypoints)
      .op("StartWalk", &PassengerController::StartWalk)
      .op("SetNextWaypointIndex", &PassengerController::SetNextWaypointIndex)
      .op("SeatPassenger", &PassengerController::SeatPassenger);

  // nextIndex is what sets one volume on the boarding path apart from another; left at its default
  // of 0 it would match none of the cases that change a passenger's pose or seat it.
  r.type<PassengerWaypoint>("PassengerWaypoint").field("nextIndex", &PassengerWaypoint::nextIndex);

  // The operation lets the call for passengers be made by name, for instance from a button.
  r.type<CallPassengers>("CallPassengers")
      .field("minimalDistance", &CallPassengers::minimalDistance)
      .op("PerformCallPassengers", &CallPassengers::PerformCallPassengers);

  // Kept in a function of its own, but run as part of this one, so a caller has a single
  // registration to make.
  registerRoadRuleComponents(r);
  r.type<CityAmbience>("CityAmbience")
      .field("hum", &CityAmbience::hum)
      .field("wind", &CityAmbience::wind)
      .field("seaEdgeX", &CityAmbience::seaEdgeX)
      .field("windReach", &CityAmbience::windReach)
      .field("humVolume", &CityAmbience::humVolume)
      .field("windVolume", &CityAmbience::windVolume);
  // The two sources are references to other components, and the remaining entries are plain
  // numbers for tuning the sound.
  r.type<CarSound>("CarSound")
      .field("engineSource", &CarSound::engineSource)
      .field("hornSource", &CarSound::hornSource)
      .field("idlePitch", &CarSound::idlePitch)
      .field("pitchPerMetrePerSecond", &CarSound::pitchPerMetrePerSecond)
      .field("maxPitch", &CarSound::maxPitch)
      .field("patienceSeconds", &CarSound::patienceSeconds)
      .field("blockedDistance", &CarSound::blockedDistance);
  // TogglePanel, Louder, Quieter and ToggleMute are reached by name, so the strings are part of
  // what the panel's buttons depend on.
  r.type<AudioOptions>("AudioOptions")
      .field("panel", &AudioOptions::panel)
      .field("masterText", &AudioOptions::masterText)
      .field("engineText", &AudioOptions::engineText)
      .field("effectsText", &AudioOptions::effectsText)
      .field("muteText", &AudioOptions::muteText)
      .op("TogglePanel", &AudioOptions::TogglePanel)
      .op("Louder", &AudioOptions::Louder)
      .op("Quieter", &AudioOptions::Quieter)
      .op("ToggleMute", &AudioOptions::ToggleMute);
  r.type<CrossingBeep>("CrossingBeep")
      .field("light", &CrossingBeep::light)
      .field("beep", &CrossingBeep::beep)
      .field("interval", &CrossingBeep::interval);
}

namespace {
// The alias shortens the nested enum's name, which is registered without its enclosing class.
void registerRoadRuleComponents(engine::Registry& r) {
  using Status = TraficLightController::TraficLightStatus;
  // Green is 1 and yellow 2, so the numbers do not follow the order in which a light changes; they
  // have to agree with the enum's own values.
  r.enumeration<Status>("TraficLightStatus", {{"red", 0}, {"green", 1}, {"yellow", 2}});
  // The spelling with one "f" is part of the registered names, so correcting it here alone would
  // cut off data written with it.
  r.type<TraficLightController>("TraficLightController")
      .field("traficLightTime", &TraficLightController::traficLightTime)
      .field("currentStatus", &TraficLightController::currentStatus)
      .field("nextStatus", &TraficLightController::nextStatus)
      .field("listOfLights", &TraficLightController::listOfLights)
      .field("materialRedLight", &TraficLightController::materialRedLight)
      .field("materialYellowLight", &TraficLightController::materialYellowLight)
      .field("materialGreenLight", &TraficLightController::materialGreenLight)
      .field("materialLightOff", &TraficLightController::materialLightOff)
      .op("ChangeLight", &TraficLightController::ChangeLight);

  r.type<StopSignTrigger>("StopSignTrigger").op("HideYellowInfoPanel", &StopSignTrigger::HideYellowInfoPanel);
  // Has no fields or operations, but still needs its entry to be known by name; its work is done
  // in onTriggerEnter.
  r.type<OceanTrigger>("OceanTrigger");

  // "mesheRenderer" here and "meshRenderer" in CarColor are two different registered names, and
  // each has to be used as it is spelled.
  r.type<TrafficSystemVehicle>("TrafficSystemVehicle")
      .field("listOfWheels", &TrafficSystemVehicle::listOfWheels)
      .field("nextWaypoint", &TrafficSystemVehicle::nextWaypoint)
      .field("arrivalDistance", &TrafficSystemVehicle::arrivalDistance)
      .field("maxSpeed", &TrafficSystemVehicle::maxSpeed)
      .field("motorTorque", &TrafficSystemVehicle::motorTorque)
      .field("rotationSpeed", &TrafficSystemVehicle::rotationSpeed)
      .field("mesheRenderer", &TrafficSystemVehicle::mesheRenderer)
      .op("UpdateCar", &TrafficSystemVehicle::UpdateCar);

  r.type<CarColor>("CarColor")
      .field("listOfMaterial", &CarColor::listOfMaterial)
      .field("meshRenderer", &CarColor::meshRenderer);
}
}  // namespace
