/*
 * Tells the driver what to do next and keeps the best time of each route. In the garage it labels
 * the selected route and sets the depart button; while driving it follows the stop counter to
 * announce served stops, shows the distance to the next stop with docking and wrong-way hints, and
 * records the time when the completion panel appears. It runs late in the frame and polls the
 * state of the menu, game and passengers. The first driving frame after the garage starts a new
 * run.
 */
#include "play/driver_guide.hpp"

#include <cmath>
#include <cstdio>

#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "engine/settings_store.hpp"
#include "engine/widgets/selectable.hpp"
#include "engine/widgets/text.hpp"
#include "missions/vehicle_config.hpp"
#include "play/current_bus.hpp"
#include "play/game_controller.hpp"
#include "play/passenger_controller.hpp"
#include "road/bus_stop.hpp"
#include "road/path_finder.hpp"
#include "road/route_progress.hpp"
#include "road/waypoint.hpp"
#include "ui/main_menu_controller.hpp"
#include "vehicle/bus_physics_controller.hpp"

namespace route_records {

std::string bestTimeKey(const std::string& bus, int missionNumber) {
  return "STOPLINE_BEST_TIME_" + bus + "_" + std::to_string(missionNumber);
}

std::optional<float> bestTime(const std::string& bus, int missionNumber) {
  auto& s = engine::Engine::get().settings();
  const std::string key = bestTimeKey(bus, missionNumber);
  if (!s.has(key)) return std::nullopt;
  const float v = s.getFloat(key, 0.f);
  // Written as a negated comparison so that NaN, which fails every comparison, is turned down too.
  if (!(v > 0.f) || !std::isfinite(v)) return std::nullopt;  // a damaged entry is no record
  return v;
}

bool recordTime(const std::string& bus, int missionNumber, float seconds) {
  if (!(seconds > 0.f) || !std::isfinite(seconds)) return false;
  const std::optional<float> best = bestTime(bus, missionNumber);
  // Equalling the best time is no new record, so the store is left alone.
  if (best && *best <= seconds) return false;
  auto& s = engine::Engine::get().settings();
  s.setFloat(bestTimeKey(bus, missionNumber), seconds);
  s.save();
  return true;
}

std::string formatTime(float seconds) {
  // Rounded to whole seconds before splitting, so 59.6 gives "1:00" and not "0:60"; 3725 gives
  // "1:02:05".
  const long t = std::lround(std::max(0.f, seconds));
  char b[32];
  if (t >= 3600) std::snprintf(b, sizeof b, "%ld:%02ld:%02ld", t / 3600, (t / 60) % 60, t % 60);
  else std::snprintf(b, sizeof b, "%ld:%02ld", t / 60, t % 60);
  return b;
}

}  // namespace route_records

namespace {

std::string stopNameOf(const Waypoint& w) {
  // The waypoint's direct link to the stop comes first, then the stop component on its linked
  // object, then a general phrase.
  if (BusStop* s = w.busStopComponent.get()) return s->busStopName;
  if (engine::SceneObject* o = w.busStop.get())
    if (BusStop* s = o->component<BusStop>()) return s->busStopName;
  return "the next stop";
}

std::string metres(float d) {
  char b[32];
  // Coarser with distance: 1234 gives "1.2 km", 347 is rounded to tens as "350 m", and 42.4 gives
  // "42 m".
  if (d >= 1000.f) std::snprintf(b, sizeof b, "%.1f km", d / 1000.f);
  else std::snprintf(b, sizeof b, "%d m", int(std::lround(d / (d >= 100.f ? 10.f : 1.f)) * (d >= 100.f ? 10 : 1)));
  return b;
}

}  // namespace

// A positive distance lies ahead and a negative one behind. The 3 m band is tested first, so a
// slight overshoot still counts as at the stop.
std::string DriverGuide::dockingLine(float distance, float speed) {
  // The marker is where the bus's middle should stand; within 3 m of it the passengers come.
  if (std::fabs(distance) <= 3.f) {
    if (std::fabs(speed) < 0.5f) return "Stop here \u2714  Open the doors (D)";
    return "Stop here: brake now";
  }
  if (distance < 0.f) return "Past the stop by " + metres(-distance) + ": back up (hold \u2193)";
  return "Stop in " + metres(distance) + ": slow down";
}

void DriverGuide::setText(engine::Text* t, const std::string& s) {
  // Called every frame, so the text is assigned only when it differs.
  if (t && t->text != s) t->text = s;
}

void DriverGuide::show(engine::SceneObject* o, bool on) {
  if (o && o->activeSelf() != on) o->setActive(on);
}

void DriverGuide::onLateFrame() {
  if (MainMenuController::gameStatus == GameStatus::game_play) {
    driving();
    return;
  }
  // Leaving play ends the run, so the next driving frame takes fresh starting values.
  wasDriving_ = false;
  garage();
}

void DriverGuide::garage() {
  MainMenuController* menu = MainMenuController::instance.get();
  if (!menu || !menu->activeVehicle || !menu->currentMissionConfig || !plannerRecord) return;
  VehicleConfig& v = *menu->activeVehicle;
  const int n = menu->currentMissionConfig->MissionNumber;
  const std::optional<float> best = route_records::bestTime(v.busName(), n);
  // Done once the next one is unlocked, or with a time on record.
  const bool done =
      best || engine::Engine::get().settings().getInt(VehicleConfig::unlockKey(v.busName(), n), 0) != 0;
  std::string line = done ? "\u2714 Completed" : "Not completed yet";
  if (best) line += "  \u2022  best " + route_records::formatTime(*best);
  // A locked route cannot be departed on: its button says so and takes no press.
  const bool open = v.CheckIfActualMissionIsUnlocked();
  // Replaces the line chosen above, even when a time is on record. Route 5 names route 4 as the
  // one to complete.
  if (!open) line = "Locked: complete route #" + std::to_string(std::max(1, n - 1)) + " first";
  setText(plannerRecord.get(), line);
  if (engine::SceneObject* depart = menu->departNowButton.get()) {
    if (auto* b = depart->component<engine::Button>(); b && b->interactable != open) b->setInteractable(open);
    if (engine::Transform* label = depart->transform().findChild("Label"))
      setText(label->object().component<engine::Text>(), open ? "DEPART  \u25B6" : "LOCKED");
  }
}

void DriverGuide::driving() {
  const double now = engine::Engine::get().clock().time();
  if (!wasDriving_) {
    wasDriving_ = true;
    completed_ = false;
    startTime_ = now;
    // The count seen on this first frame becomes the run's total, which the stop numbers below are
    // worked out from.
    stopsLeft_ = stopsTotal_ = GameController::totalStopPointsCount;
    seatsAtLastStop_ = PassengerController::CURRENT_SEAT;
    messageUntil_ = 0.0;
    busName_.clear();
    missionNumber_ = 0;
    if (MainMenuController* menu = MainMenuController::instance.get()) {
      if (menu->activeVehicle) busName_ = menu->activeVehicle->busName();
      if (menu->currentMissionConfig) missionNumber_ = menu->currentMissionConfig->MissionNumber;
    }
    show(messagePanel.get(), false);
  }
  engine::SceneObject* bus = currentBusObject();
  const engine::Vec3 at = bus ? bus->transform().position() : engine::Vec3(0.f);
  auto* physics = bus ? bus->component<vehicle::BusPhysicsController>() : nullptr;
  const float speed = physics ? physics->forwardSpeed() : 0.f;

  // A stop served: the count went down.
  const int left = GameController::totalStopPointsCount;
  if (left < stopsLeft_) {
    // Seats are compared with the count at the previous stop, and a drop is shown as 0 boarded.
    const int boarded = std::max(0, PassengerController::CURRENT_SEAT - seatsAtLastStop_);
    seatsAtLastStop_ = PassengerController::CURRENT_SEAT;
    // The stop's name still comes from an earlier frame: the next-stop block further down
    // overwrites it, so this message has to be built first.
    setText(messageText.get(), "Stop served: " + lastStopName_ + "  \u2022  " + std::to_string(boarded) +
                                   (boarded == 1 ? " passenger" : " passengers") + " boarded");
    messageUntil_ = now + messageSeconds;
  }
  stopsLeft_ = left;
  show(messagePanel.get(), now < messageUntil_);

  // The end: the time against the best, on the completion panel.
  GameController* gc = GameController::instance.get();
  // The panel stays active for many frames, so the flag lets the time be taken and recorded only
  // once.
  if (!completed_ && gc && gc->greenInfoPanel && gc->greenInfoPanel->activeSelf()) {
    completed_ = true;
    const float t = float(now - startTime_);
    // Read before recordTime, which overwrites the stored best. With 300 seconds on record, a run
    // of 290 reads "new best (was 5:00)" and one of 310 reads "best 5:00".
    const std::optional<float> before = route_records::bestTime(busName_, missionNumber_);
    const bool best = !busName_.empty() && route_records::recordTime(busName_, missionNumber_, t);
    std::string line = "Time " + route_records::formatTime(t) + "  \u2022  " + std::to_string(stopsTotal_) + " of " +
                       std::to_string(stopsTotal_) + " stops  \u2022  ";
    line += best ? (before ? "new best (was " + route_records::formatTime(*before) + ")" : "first best time")
                 : "best " + route_records::formatTime(before ? *before : t);
    setText(summaryText.get(), line);
  }

  // The next stop and the way to it along the route.
  Waypoint* next = PathFinder::nextWaypoint.get();
  std::optional<float> ahead;
  if (next && bus && !completed_) {
    lastStopName_ = stopNameOf(*next);
    // Distance along the route is preferred, as a straight line cuts corners. The straight line is
    // the fallback and cannot be negative, so only the route distance can report a stop as passed.
    if (auto spot = lastPassedOnRoute(PathFinder::arrayOfPath, at))
      ahead = distanceAlongRoute(PathFinder::arrayOfPath, *spot, at, next);
    if (!ahead) ahead = glm::length(next->transform().position() - at);
    // With 8 stops in all and 6 left, two are served and the next is number 3.
    const int number = stopsTotal_ - left + 1;
    setText(nextStopText.get(), "Next stop " + std::to_string(number) + " of " + std::to_string(stopsTotal_) + ": " +
                                    lastStopName_ + "  \u2022  " + metres(std::max(0.f, *ahead)));
  } else if (completed_) {
    setText(nextStopText.get(), "Route complete");
  }
  // After completion no distance is set, so the panel hides. Otherwise it shows from the docking
  // range down to 15 m past the stop, unless the bus is locked.
  const bool docking = ahead && *ahead < dockingRange && *ahead > -15.f && !GameController::isBusLocked;
  show(dockingPanel.get(), docking);
  if (docking) setText(dockingText.get(), dockingLine(*ahead, speed));

  show(wrongWayPanel.get(), Waypoint::WRONGWAY_COUNT > 0 && !completed_);
}
