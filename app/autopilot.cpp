/*
 * Plays missions as a state machine: on each call beforeFrame() hands control to the handler for
 * phase_, which reads the game's state, sets the input for the coming frame and picks the next
 * phase. A mission runs from the garage through departure, driving, doors and boarding back to the
 * garage, where finishMission() records a result and nextMission() goes on or ends the run. The
 * route, the outline and the rear-axle offset are shared, and distances along the route are those
 * of the rear axle. departing() therefore measures the bus before it builds the route. A time
 * limit or a set-up error leads straight to the done phase.
 */
#include "app/autopilot.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <sstream>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel.hpp"
#include "engine/registry.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/settings_store.hpp"
#include "engine/widgets/layout_rect.hpp"
#include "engine/widgets/scroll_strip.hpp"
#include "engine/widgets/selectable.hpp"
#include "engine/widgets/text.hpp"
#include "engine/widgets/widget_system.hpp"
#include "missions/vehicle_config.hpp"
#include "play/current_bus.hpp"
#include "play/game_controller.hpp"
#include "play/passenger_controller.hpp"
#include "play/trafic_light_controller.hpp"
#include "play/traffic_system_vehicle.hpp"
#include "road/bus_stop.hpp"
#include "road/path_finder.hpp"
#include "road/waypoint.hpp"
#include "ui/main_menu_controller.hpp"
#include "vehicle/bus_physics_controller.hpp"

namespace {

// Seconds on a steady clock with an arbitrary zero, so only differences between two readings mean
// anything. It feeds the reported wall_s; the limits and phase timers count game time.
double wallNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
double gameNow() { return engine::Engine::get().clock().time(); }

// A keyboard player's brake comes on this long after the frame that saw the need
// (a decision period, the reaction, the key's travel: about 0.45 s measured).
constexpr float kKeyHandsLag = 0.45f;

// snprintf cuts an overlong number to the buffer instead of writing past it. 12.34 gives "12.3".
std::string fixed1(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}
std::string fixed2(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

// The HUD toggle of that name, looked up once and kept while it lives.
engine::Toggle* hudToggle(engine::Scene& s, engine::Ref<engine::Toggle>& cache, const char* name) {
  // A lookup that finds nothing leaves the cache null, so the next call searches again and a
  // toggle that appears later is still picked up.
  if (!cache) {
    engine::SceneObject* o = s.findObject(name, true);
    cache = o ? o->component<engine::Toggle>() : nullptr;
  }
  return cache.get();
}

// A null reference counts as inactive, so callers may go on to dereference the object once this
// returns true.
bool activeObject(const engine::Ref<engine::SceneObject>& r) { return r && r->activeInHierarchy(); }

BusStop* stopOf(const Waypoint& w) { return w.stop(); }

// Falls back to the waypoint's own object name, so log lines have a label even where no stop is
// attached.
std::string stopName(const Waypoint& w) {
  BusStop* s = stopOf(w);
  return s ? s->busStopName : w.object().name();
}

}  // namespace

// One line of space-separated key=value pairs; retried=1 appears only for a second attempt, so a
// reader must not count on fixed columns.
std::string MissionResult::line() const {
  std::ostringstream o;
  o << "RESULT bus=" << bus << " mission=" << mission << " status=" << status << (retried ? " retried=1" : "")
    << " stops=" << served << "/" << total << " sim_s=" << fixed1(simSeconds) << " wall_s=" << fixed2(wallSeconds)
    << " errors=" << errors << " red_lights_run=" << redLightsRun << " car_contacts=" << carContacts;
  return o.str();
}

// The counts are read from plan_ because the parameter has already been moved from. A count below
// 1 is treated as 1. garage() may replace both values once the bus and its number of missions are
// known.
Autopilot::Autopilot(AutopilotPlan plan, std::FILE* out) : plan_(std::move(plan)), out_(out) {
  missionsLeft_ = std::max(1, plan_.count);
  missionWanted_ = plan_.firstMission;
  // A line of state per game second on stderr, for looking into a stuck run.
  const char* t = std::getenv("STOPLINE_AUTOPILOT_TRACE");
  // Unset, empty or starting with '0' means off, so "0" and "01" both leave the trace off.
  trace_ = t && *t && *t != '0';
}

// Writes to stderr, apart from the events and results on out_. In the toggle fields -1 stands for
// a toggle that was not found, which keeps it distinct from off (0).
void Autopilot::traceState(engine::Scene& s) {
  const BusPose p = busPose();
  const std::optional<Stop> stop = targetStop();
  engine::Toggle* d = hudToggle(s, doorsToggle_, "ToggleDoors");
  engine::Toggle* h = hudToggle(s, handBrakeToggle_, "ToggleHandBrake");
  std::fprintf(stderr,
               "[trace] t=%.1f phase=%d pos=(%.1f,%.1f,%.1f) v=%.2f route=%zu seg=%zu along=%.1f stop=%s idx=%zu "
               "arc=%.1f waiting=%zu locked=%d left=%d doors=%d/%d/%d brake=%d/%d\n",
               gameNow(), int(phase_), p.position.x, p.position.y, p.position.z, p.speed, route_.points().size(),
               route_.segment(), route_.progress(), stop ? stopName(*stop->waypoint).c_str() : "-",
               stop ? stop->routeIndex : 0, stop ? route_.arcLength(stop->routeIndex) : 0.f,
               stop ? waitingPassengers(*stop->waypoint) : 0, int(GameController::isBusLocked),
               GameController::totalStopPointsCount, d ? int(d->isOn) : -1, d ? int(d->interactable) : -1,
               d ? int(d->acceptsPointer()) : -1,
               h ? int(h->isOn) : -1, h ? int(h->interactable) : -1);
  // heldAt_ is where the bus's front should stand, while progress() follows the rear axle. The
  // distance between the two is added so that both printed numbers refer to the front.
  if (heldAt_)
    std::fprintf(stderr, "[trace]   held: front at %.1f, to stand at %.1f%s\n",
                 route_.progress() + outline_.frontZ - rearOffset_, *heldAt_, road_.holdingLight() ? " (a light)" : "");
  // The cars near the bus: what each waits for, when the bus waits for one of them.
  if (engine::SceneObject* bus = currentBusObject())
    for (TrafficSystemVehicle* car : s.findComponents<TrafficSystemVehicle>()) {
      const engine::Transform& bt = bus->transform();
      // In the bus's own frame z is the distance ahead and x the distance to the right, so a car
      // behind shows a negative "ahead".
      const engine::Vec3 rel = bt.inverseTransformPoint(car->transform().position());
      if (glm::length(rel) > 45.f) continue;
      const auto* body = car->localRigidbody.get();
      const TrafficSystemVehicle* ahead = car->crashingVehicle.get();
      const TraficLightController* l = car->traficLightController.get();
      const engine::Vec3 f = car->transform().forward();
      // The heading is relative to the bus: 0 is the same way, 90 is pointing to the bus's right
      // and about 180 is oncoming. light=-1 means that the car has no light to obey.
      std::fprintf(stderr,
                   "[trace]   car '%s' ahead=%.1f right=%.1f heading=%.0f v=%.2f braked=%d waits_for=%s bus_in_way=%d "
                   "light=%d\n",
                   car->object().name().c_str(), rel.z, rel.x,
                   glm::degrees(std::atan2(glm::dot(f, bt.right()), glm::dot(f, bt.forward()))),
                   body ? glm::length(body->velocity()) : 0.f, int(car->braked()),
                   ahead ? ahead->object().name().c_str() : "-", int(car->busAhead()), l ? int(l->currentStatus) : -1);
    }
  if (engine::SceneObject* bus = currentBusObject())
    if (auto* c = bus->component<vehicle::BusPhysicsController>())
      for (engine::Wheel* w : c->wheels())
        std::fprintf(stderr, "[trace]   %s g=%d comp=%.2f F=%.0f side=%.0f susp=%.0f rpm=%.0f motor=%.0f brake=%.0f\n",
                     w->object().name().c_str(), int(w->grounded()), w->compression(), w->longitudinalForce(),
                     w->sideForce(), w->suspensionForce(), w->rpm(), w->motorTorque, w->brakeTorque);
}

// The time counts from simStart_, which garage() sets anew for each attempt. The flush lets
// someone following a long run see the line at once.
void Autopilot::event(const std::string& what) {
  std::fprintf(out_, "[autopilot] %s mission %d: %s (t=%s s)\n", busName_.c_str(), missionNumber_, what.c_str(),
               fixed1(gameNow() - simStart_).c_str());
  std::fflush(out_);
}

// With hands the wanted axes are only a request: the hands get the game time as well and decide
// what input to make of it. The direct axes are then left alone, so the two ways do not overwrite
// each other.
void Autopilot::setAxes(float horizontal, float vertical) {
  if (plan_.hands) {
    plan_.hands->drive(input_, horizontal, vertical, gameNow());
    return;
  }
  input_.setAxis("Horizontal", horizontal);
  input_.setAxis("Vertical", vertical);
}

// With hands the toggle is not used at all, so a null one matters only for taps, where it gives
// false. True means that the press was accepted; callers still read isOn to learn the state.
bool Autopilot::pressDoors(engine::Toggle* t) {
  if (plan_.hands) return plan_.hands->pressDoors(input_, gameNow());
  return t && click(&t->object());
}

bool Autopilot::pressHandBrake(engine::Toggle* t) {
  if (plan_.hands) return plan_.hands->pressHandBrake(input_, gameNow());
  return t && click(&t->object());
}

// One accepted tap clears the count, so only refusals in a row add up. A missing widget returns
// before the count and leaves it unchanged; callers decide what that means.
bool Autopilot::click(engine::SceneObject* o) {
  if (!o) {
    tapRefusal_ = "there is no such widget";
    return false;
  }
  std::string why;
  if (input_.tapWidget(*o, &why)) {
    refusedTaps_ = 0;
    return true;
  }
  tapRefusal_ = "'" + o->path() + "' cannot be pressed: " + why;
  // A moment covered (a panel sliding away) is fine; two game seconds of it is not.
  if (++refusedTaps_ > 20) {
    // Reached on the 21st refusal in a row. stopRun() moves to the done phase, yet the caller
    // still gets false and carries on to its own return.
    std::fprintf(stderr, "stopline: %s\n", tapRefusal_.c_str());
    stopRun(2);
  }
  return false;
}

// Relies on the nesting button, content, view, with the ScrollStrip on the view. The drag is sized
// to bring the button's centre to the view's centre, as far as one swipe reaches. False means that
// no useful swipe was possible.
bool Autopilot::swipeToward(engine::SceneObject& button) {
  engine::Transform* content = button.transform().parent();
  engine::Transform* view = content ? content->parent() : nullptr;
  auto* widgets = engine::Engine::get().system<engine::WidgetSystem>();
  if (!view || !widgets || !view->object().component<engine::ScrollStrip>()) return false;
  auto* viewRect = view->object().component<engine::LayoutRect>();
  auto* buttonRect = button.component<engine::LayoutRect>();
  const auto at = widgets->tapPoint(view->object());
  if (!viewRect || !buttonRect || !at) return false;
  // Leftmost and rightmost x over all four corners, returned as x and y of a vector, so the order
  // of the corners does not matter.
  auto span = [](const engine::LayoutRect& r) {
    engine::Vec2 k[4];
    r.canvasCorners(k);
    float lo = k[0].x, hi = k[0].x;
    for (const engine::Vec2& p : k) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    return engine::Vec2(lo, hi);
  };
  const engine::Vec2 v = span(*viewRect), b = span(*buttonRect);
  // A view without width would make the scale below divide by zero.
  if (v.y - v.x <= 0.f) return false;
  const float pixelsPerUnit = at->size.x / (v.y - v.x);
  const float reach = 0.4f * at->size.x;
  // Half the difference of the sums is the distance between the centres. For a view from 0 to 400
  // shown 800 wide, the scale is 2 and the reach 320. A button centred at 500 needs (200 - 500) *
  // 2 = -600, which is cut to -320, so a far button takes several swipes.
  float dx = std::clamp(((v.x + v.y) - (b.x + b.y)) * 0.5f * pixelsPerUnit, -reach, reach);
  // The button is already centred, so swiping again would not help; false lets the caller report
  // the refused tap.
  if (std::fabs(dx) < 1.f) return false;
  if (std::fabs(dx) < 20.f) dx = std::copysign(20.f, dx);  // past the drag threshold
  return input_.swipeWidget(view->object(), {dx, 0.f});
}

// Matches on the operation that a click invokes, not on a widget name, and takes the first match.
// Null is fine for click(), which turns it into a refusal reason.
engine::SceneObject* Autopilot::findButtonCalling(engine::Scene& s, const std::string& operation) const {
  for (engine::Button* b : s.findComponents<engine::Button>())
    for (const engine::EventCall& c : b->onClick.calls)
      if (c.operation == operation) return &b->object();
  return nullptr;
}

// Axes go to zero first so that the last steering and throttle do not stay in force after the run.
// Code 0 is an ordinary end, which leaves the verdict to the recorded results.
void Autopilot::stopRun(int code) {
  setupError_ = code;
  setAxes(0.f, 0.f);
  phase_ = Phase::done;
}

// The order matters. A set-up error outranks everything, and a time-out is tested before other
// failures because the missions after it are listed as locked, which would otherwise turn the code
// into 1. The timedOut_ flag also covers a time-out in the garage, where no result is recorded.
int Autopilot::exitCode() const {
  if (setupError_) return setupError_;
  if (timedOut_) return 3;
  for (const MissionResult& r : results_)
    if (r.status == "timeout") return 3;
  for (const MissionResult& r : results_)
    if (r.status != "complete") return 1;
  // An error logged at any time (loading, between missions, shutting down) fails the run too.
  return results_.empty() || engine::errorCount() > 0 ? 1 : 0;
}

void Autopilot::beforeFrame() {
  engine::Scene* s = engine::Engine::get().activeScene();
  if (!s || phase_ == Phase::done) return;
  // Checked once per game second, as it walks all rigid bodies. It runs before the handlers so
  // that they do not steer by a broken pose; on failure the run is already stopped.
  if (gameNow() >= nextPoseCheck_) {
    nextPoseCheck_ = gameNow() + 1.0;
    if (!checkPoses(*s)) return;
  }
  if (trace_ && gameNow() >= nextTrace_) {
    nextTrace_ = gameNow() + 1.0;
    traceState(*s);
  }
  if (phase_ == Phase::driving || phase_ == Phase::doors || phase_ == Phase::boarding)
    if (engine::SceneObject* bus = currentBusObject()) {
      // The counters are read before and after the measurement, so a rise yields one event per
      // frame, however many were added. The contact named is the last one.
      const int red = road_.redLightsRun(), touched = road_.carContacts();
      road_.measure(*s, *bus, outline_);
      if (road_.redLightsRun() > red) event("crossed a stop line at red");
      if (road_.carContacts() > touched) event("touched " + road_.lastContact());
    }
  // A handler that changes phase_ takes effect on the next call, since the switch has already
  // chosen. Each handler thus sees at least one frame of fresh game state.
  switch (phase_) {
    case Phase::garage: garage(*s); break;
    case Phase::departing: departing(*s); break;
    case Phase::driving: driving(*s); break;
    case Phase::doors: doors(*s); break;
    case Phase::boarding: boarding(*s); break;
    case Phase::returning: returning(*s); break;
    case Phase::done: break;
  }
}

// ---- Garage ----------------------------------------------------------------

void Autopilot::garage(engine::Scene& s) {
  setAxes(0.f, 0.f);
  MainMenuController* menu = MainMenuController::instance.get();
  // The menu shows once it has started and picked its bus.
  if (!menu || !GameController::instance || MainMenuController::gameStatus != GameStatus::main_menu ||
      !menu->activeVehicle || (menu->MenuUI && !menu->MenuUI->activeInHierarchy()))
    return;
  // Fetched anew on every call, because choosing another bus changes the active vehicle between
  // frames.
  VehicleConfig* v = menu->activeVehicle.get();
  // The controls card of a first launch is read and put away, as a player does.
  if (engine::SceneObject* help = s.findObject("ControlsHelp", true); help && help->activeInHierarchy()) {
    // Hands close the card with the back key, otherwise its button is tapped. Either way the frame
    // ends here, and the card is tested again on the next one.
    if (plan_.hands) {
      plan_.hands->pressBack(input_, gameNow());
    } else if (engine::Transform* ok = help->transform().findDescendant("ButtonGotIt")) {
      click(&ok->object());
    }
    return;
  }

  // Entered each frame until the active vehicle is the wanted one; the part after the selection
  // then runs once per run.
  if (!busChosen_) {
    // The strip's child is looked up by the same text that is compared with busName(), so the
    // button objects must carry the bus names exactly.
    if (!plan_.bus.empty() && v->busName() != plan_.bus) {
      engine::SceneObject* strip = menu->contentButtons.get();
      engine::Transform* button = strip ? strip->transform().findChild(plan_.bus) : nullptr;
      if (!button || !click(&button->object())) {
        // Out of sight on the carousel: a player swipes it into view first.
        if (button && ++browseClicks_ <= 40 && swipeToward(button->object())) {
          // A swipe is progress, so the refused tap before it must not count toward the limit in
          // click(). The swipes have their own limit of 40.
          refusedTaps_ = 0;
          return;
        }
        std::string names;
        if (strip)
          for (engine::Transform* c : strip->transform().children()) names += (names.empty() ? "" : ", ") + c->object().name();
        // A button that exists but stays out of reach is reported with its refusal reason; a name
        // that is not in the strip gets the list of buses instead.
        if (button) {
          std::fprintf(stderr, "stopline: the garage's %s button: %s\n", plan_.bus.c_str(), tapRefusal_.c_str());
          stopRun(2);
          return;
        }
        std::fprintf(stderr, "stopline: no bus '%s' in the garage (buses: %s)\n", plan_.bus.c_str(), names.c_str());
        stopRun(2);
      }
      return;  // the selection shows from the next frame
    }
    busChosen_ = true;
    // The counter served the swipes and is now reused for mission browsing, which needs its full
    // allowance.
    browseClicks_ = 0;
    busName_ = v->busName();
    // actual_mission_number counts from 0 and missionWanted_ from 1: a shown index of 4 is mission
    // 5.
    if (missionWanted_ <= 0) missionWanted_ = v->actual_mission_number + 1;
    if (plan_.wholeCatalogue) {
      missionWanted_ = 1;
      missionsLeft_ = v->missionCount();
    }
    if (v->missionCount() == 0) {
      // A missing or empty catalogue is a fault of the data, never a pass.
      std::fprintf(stderr, "stopline: %s has no missions (its catalogue is missing or empty)\n", busName_.c_str());
      stopRun(1);
      return;
    }
    // Comes after the catalogue setting so that looping wins, with a count too large to run out in
    // practice.
    if (plan_.loop) missionsLeft_ = std::numeric_limits<int>::max();
    if (missionWanted_ > v->missionCount()) {
      std::fprintf(stderr, "stopline: %s has %d missions, not %d\n", busName_.c_str(), v->missionCount(), missionWanted_);
      stopRun(2);
      return;
    }
  }

  // nextMission() just adds one, so after mission 12 of 12 the wanted number is 13 and wraps to 1
  // here. The range check above ran only when the bus was chosen.
  if (plan_.loop && missionWanted_ > v->missionCount()) missionWanted_ = 1;
  // Browse to the wanted mission with the previous and next buttons.
  const int shown = v->actual_mission_number + 1;
  if (shown != missionWanted_) {
    // One click per frame, then a fresh look at the number shown. The allowance is about two
    // passes through the list (24 clicks for 10 missions), so buttons that do not change the
    // mission cannot keep the run here forever.
    if (++browseClicks_ > 2 * v->missionCount() + 4) {
      std::fprintf(stderr, "stopline: cannot browse %s to mission %d\n", busName_.c_str(), missionWanted_);
      stopRun(2);
      return;
    }
    const char* op = shown < missionWanted_ ? "OnRightButtonClick" : "OnLeftButtonClick";
    if (!click(findButtonCalling(s, op))) {
      std::fprintf(stderr, "stopline: the garage has no usable %s button (%s)\n",
                   shown < missionWanted_ ? "next" : "previous", tapRefusal_.c_str());
      stopRun(2);
    }
    return;
  }
  browseClicks_ = 0;
  missionNumber_ = shown;
  // Set for each attempt, so the reported times and the time limit cover the latest attempt alone.
  simStart_ = gameNow();
  wallStart_ = wallNow();
  // The baselines are taken before the first attempt only. Errors and failed saves from a failed
  // first try therefore still count against the mission after a retry.
  if (attempts_ == 0) {
    errorsStart_ = engine::errorCount();
    failedSavesStart_ = engine::Engine::get().settings().failedSaves();
  }
  // A locked mission never departs; it gets its result straight from here, with attempts_ still 0.
  if (!v->CheckIfActualMissionIsUnlocked()) {
    finishMission("locked");
    return;
  }
  if (!click(menu->departNowButton.get())) {
    std::fprintf(stderr, "stopline: the depart button cannot be pressed (%s)\n", tapRefusal_.c_str());
    stopRun(2);
    return;
  }
  waitFrames_ = 0;
  phase_ = Phase::departing;
}

// The start may take a few frames after the tap: ten are allowed, and the eleventh without game
// play ends the run with a set-up error.
void Autopilot::departing(engine::Scene&) {
  if (MainMenuController::gameStatus != GameStatus::game_play) {
    if (++waitFrames_ > 10) {
      std::fprintf(stderr, "stopline: %s mission %d did not start\n", busName_.c_str(), missionNumber_);
      stopRun(2);
    }
    return;
  }
  // Counted once the mission has really started, so finishMission() can tell a first try from a
  // retry.
  ++attempts_;
  // The game's counter goes down as stops are served, so its value at departure is the total, and
  // the total minus the counter gives the stops served.
  stopsTotal_ = GameController::totalStopPointsCount;
  servedSeen_ = 0;
  status_.clear();
  stopShift_ = 0.f;
  doorTries_ = 0;
  routeIds_.clear();
  seaRoute_ = RouteFollower{};
  // Must come before refreshRoute(), which places the bus on the route by the rear axle found
  // here.
  measureBus();
  // Lights and contacts are counted per attempt, unlike errors, so a retry reports only its own.
  road_.resetCounts();
  refreshRoute();
  event("departure, " + std::to_string(stopsTotal_) + " stops" + (plan_.driveIntoSea ? ", heading for the sea" : ""));
  phase_ = Phase::driving;
  phaseStart_ = gameNow();
}

// ---- Driving ---------------------------------------------------------------

void Autopilot::measureBus() {
  // Works in the bus's local z, positive forward: the lowest wheel is the rear axle, the highest
  // the front one. Wheels at -3.2 and 2.9 give an offset of -3.2 and a wheelbase of 6.1.
  engine::SceneObject* bus = currentBusObject();
  auto* c = bus ? bus->component<vehicle::BusPhysicsController>() : nullptr;
  rearOffset_ = -3.f;
  wheelbase_ = 6.f;
  if (!c) return;
  outline_ = measureOutline(*bus);
  maxSteer_ = c->maxSteerAngle();
  float lo = 1e9f, hi = -1e9f;
  for (engine::Wheel* w : c->wheels()) {
    const float z = bus->transform().inverseTransformPoint(w->transform().position()).z;
    lo = std::min(lo, z);
    hi = std::max(hi, z);
  }
  // Wheels less than a metre apart, or none at all (lo stays above hi), cannot give a usable
  // wheelbase, so the defaults set at the top remain.
  if (hi - lo > 1.f) {
    rearOffset_ = lo;
    wheelbase_ = hi - lo;
  }
}

// The position is a point at the rear axle, not the bus object's origin; code that needs the front
// or the origin must add the offset. Without a bus the default pose is returned.
BusPose Autopilot::busPose() const {
  BusPose p;
  engine::SceneObject* bus = currentBusObject();
  if (!bus) return p;
  const engine::Transform& t = bus->transform();
  p.position = t.transformPoint({0.f, 0.f, rearOffset_});
  p.forward = t.forward();
  if (auto* c = bus->component<vehicle::BusPhysicsController>()) p.speed = c->forwardSpeed();
  p.wheelbase = wheelbase_;
  p.maxSteerDeg = maxSteer_;
  return p;
}

void Autopilot::refreshRoute() {
  const auto& path = PathFinder::arrayOfPath;
  bool same = path.size() == routeIds_.size();
  for (size_t i = 0; same && i < path.size(); ++i) same = path[i].get() == routeIds_[i];
  if (same) return;
  // routeIds_ and the points are filled in step, skipping null entries in both. One index then
  // names the same place in either list, which targetStop() and arcLength() depend on.
  routeIds_.clear();
  std::vector<engine::Vec3> pts;
  for (const auto& w : path) {
    if (!w) continue;
    routeIds_.push_back(w.get());
    pts.push_back(w->transform().position());
  }
  // A run-up behind the first point: the bus starts standing on it, with its
  // rear axle behind the route's start.
  if (pts.size() >= 2) {
    // The run-up is level and continues the first segment backwards: points (0,0,0) and (10,0,0)
    // get (-30,0,0) in front.
    engine::Vec3 back = pts[0] - pts[1];
    back.y = 0.f;
    // Two points on the same spot have no direction, and normalizing a zero vector would put NaN
    // into the route.
    if (glm::length(back) > 1e-3f) {
      pts.insert(pts.begin(), pts[0] + glm::normalize(back) * 30.f);
      // A null entry keeps the indices aligned with the added point. It cannot be taken for a
      // stop, because targetStop() looks for a non-null waypoint.
      routeIds_.insert(routeIds_.begin(), nullptr);
    }
  }
  // The follower gets the new route first, since road_ is then set up from route_.
  route_.setRoute(std::move(pts), busPose().position);
  if (engine::Scene* s = engine::Engine::get().activeScene()) road_.setRoute(*s, route_);
}

// Empty when there is no next waypoint, when it has no stop or is not marked stopHere, or when it
// is not on the route; driving() then goes on without a passenger stop.
std::optional<Autopilot::Stop> Autopilot::targetStop() const {
  Waypoint* next = PathFinder::nextWaypoint.get();
  if (!next) return std::nullopt;
  BusStop* stop = stopOf(*next);
  if (!stop || !stop->stopHere) return std::nullopt;
  // Its first appearance on the route at or after the bus.
  const size_t from = route_.segment();
  // A route may pass one waypoint twice, so the search starts at the bus's segment and takes the
  // nearest match ahead. From segment 7 it tries 7 to the end, and only then 0 to 7, for a stop
  // the bus has just passed.
  for (size_t i = from; i < routeIds_.size(); ++i)
    if (routeIds_[i] == next) return Stop{next, i};
  for (size_t i = 0; i < std::min(from + 1, routeIds_.size()); ++i)
    if (routeIds_[i] == next) return Stop{next, i};
  return std::nullopt;
}

// Counts the stop's direct children that are active and have no seat yet. A stop object that is
// missing counts as empty.
size_t Autopilot::waitingPassengers(const Waypoint& w) const {
  engine::SceneObject* o = w.busStop.get();
  if (!o) return 0;
  size_t n = 0;
  for (engine::Transform* c : o->transform().children())
    if (auto* p = c->object().component<PassengerController>(); p && !p->seat && c->object().activeInHierarchy()) ++n;
  return n;
}

bool Autopilot::checkPanels() {
  GameController* gc = GameController::instance.get();
  if (!gc) return false;
  // Failure is tested first, so it decides the status if both panels show. Callers must return on
  // true, because the phase has already changed.
  if (activeObject(gc->missionFailedPanel)) {
    status_ = "failed";
  } else if (activeObject(gc->greenInfoPanel)) {
    status_ = "complete";
  } else {
    return false;
  }
  setAxes(0.f, 0.f);
  // The panel's own line of explanation, as the player reads it.
  std::string why;
  const auto& shown = status_ == "failed" ? gc->missionFailedPanel : gc->greenInfoPanel;
  if (engine::Transform* t = shown->transform().findChild("Explanation"))
    if (auto* text = t->object().component<engine::Text>()) why = ": " + text->text;
  event(status_ + why);
  phase_ = Phase::returning;
  return true;
}

// Measured from the start of the attempt, and a time exactly at the limit still passes. It ends
// the whole run, not just the mission, so callers must not set another phase after true.
bool Autopilot::checkTimeLimit() {
  if (gameNow() - simStart_ <= plan_.missionTimeLimit) return false;
  event("no progress within " + fixed1(plan_.missionTimeLimit) + " s");
  timeOut();
  return true;
}

void Autopilot::driving(engine::Scene& s) {
  if (checkPanels() || checkTimeLimit()) return;
  if (GameController::isBusLocked) {  // boarding began (the doors were opened)
    phase_ = Phase::boarding;
    return;
  }
  if (plan_.driveIntoSea) {
    seaDrive(s);
    return;
  }
  refreshRoute();
  const BusPose pose = busPose();
  route_.advance(pose.position);
  const std::optional<Stop> stop = targetStop();
  // The target is for the rear axle: the waypoint's arc length plus the negative rear offset puts
  // the bus's origin level with the waypoint. With the waypoint at 200 and an offset of -3 the
  // axle stops at 197.
  std::optional<float> stopAt;
  if (stop) stopAt = route_.arcLength(stop->routeIndex) + rearOffset_ + stopShift_;
  // The light ahead and the cars in the way hold the bus's front short of them.
  const float frontOffset = outline_.frontZ - rearOffset_;
  DrivingStyle style;
  // A copy of the passenger stop, taken before a hold can move stopAt nearer. The planned speed
  // given to holdFront() thus reflects the stop itself and not the hold being worked out.
  const std::optional<float> stopFor = stopAt;
  // holdFront() asks in terms of the front, while the route plans for the rear axle, so the front
  // offset is taken off. With the front 5 ahead of the origin and the axle at -3, the offset is 8.
  const RoadSense::PlannedSpeed planned = [&](float frontArc) {
    return route_.plannedSpeed(frontArc - frontOffset, stopFor, style);
  };
  // A keyboard player decides, reacts and moves the key before the brake comes on.
  road_.setHandsLag(plan_.hands ? kKeyHandsLag : 0.f);
  heldAt_ =
      road_.holdFront(route_, route_.progress() + frontOffset, pose.speed, outline_, gameNow(), planned);
  if (const std::optional<float> hold = heldAt_) {
    // Back to the rear axle, and the nearer target wins: a hold at 120 with an offset of 8 gives
    // 112, which replaces a stop at 197.
    const float rearAt = *hold - frontOffset;
    if (!stopAt || rearAt < *stopAt) stopAt = rearAt;
    const TraficLightController* light = road_.holdingLight();
    if (light && light != lightWaitedAt_ && std::fabs(pose.speed) < 0.3f) {
      // Remembering the light gives one event for a wait that lasts many frames.
      lightWaitedAt_ = light;
      event("waiting at a red light");
    }
  }

  // Standing at the stop: the bus object level with the stop's waypoint.
  bool atStop = false;
  if (stop && std::fabs(pose.speed) < 0.5f) {
    const engine::Transform& bt = currentBusObject()->transform();
    const engine::Vec3 rel = stop->waypoint->transform().position() - bt.position();
    const float along = glm::dot(rel, bt.forward()) - stopShift_;
    // What remains of the offset after its part along the heading is removed, so a difference in
    // height counts as well as one to the side.
    const float across = glm::length(rel - bt.forward() * glm::dot(rel, bt.forward()));
    // Passengers walk up to 20 m to the doors: a bus a little off the mark still serves.
    atStop = std::fabs(along) < 3.f && across < 4.f;
  }
  engine::Toggle* handBrake = hudToggle(s, handBrakeToggle_, "ToggleHandBrake");
  engine::Toggle* doorsToggle = hudToggle(s, doorsToggle_, "ToggleDoors");

  if (atStop) {
    setAxes(0.f, 0.f);
    // Open only once the stop's passengers show; they appear as the bus enters the stop.
    if (waitingPassengers(*stop->waypoint) == 0 && gameNow() - phaseStart_ < 2.0) return;
    // Pressed only while the doors are shut and the toggle can be worked. If the press is refused
    // the phase stays the same, and the next frame tries again.
    if (doorsToggle && doorsToggle->interactable && !doorsToggle->isOn && pressDoors(doorsToggle)) {
      stopLabel_ = stopName(*stop->waypoint);
      phase_ = Phase::doors;
      phaseStart_ = gameNow();
    }
    return;
  }
  // Stamped on each frame that gets past the stop test, so the two seconds allowed for passengers
  // to show run from the arrival.
  phaseStart_ = gameNow();
  // Drive: the hand brake comes off first.
  if (handBrake && handBrake->isOn) {
    // The axes stay at zero until the toggle reads off, so the bus does not pull against its hand
    // brake. A refused press is repeated on the next frame.
    setAxes(0.f, 0.f);
    if (handBrake->interactable) pressHandBrake(handBrake);
    return;
  }
  if (doorsToggle && doorsToggle->isOn && doorsToggle->interactable) pressDoors(doorsToggle);
  // Near a light that may turn yellow where the bus could neither stop nor clear it, slower.
  style.cruiseSpeed = std::min(style.cruiseSpeed, road_.speedCap());
  const DriveAxes a = route_.drive(pose, stopAt, style);
  setAxes(a.horizontal, a.vertical);
}

void Autopilot::doors(engine::Scene& s) {
  if (checkPanels() || checkTimeLimit()) return;
  setAxes(0.f, 0.f);
  if (GameController::isBusLocked) {
    phase_ = Phase::boarding;
    return;
  }
  // Passengers get one game second to answer; the lock checked above is the sign that boarding has
  // begun.
  if (gameNow() - phaseStart_ < 1.0) return;
  // Nobody came: close, move on a little and try again.
  engine::Toggle* doorsToggle = hudToggle(s, doorsToggle_, "ToggleDoors");
  if (doorsToggle && doorsToggle->isOn) pressDoors(doorsToggle);
  ++doorTries_;
  // The offset alternates in sign and grows with every second try: tries 1 to 4 give 2, -2, 4 and
  // -4 metres.
  stopShift_ = (doorTries_ % 2 ? 1.f : -1.f) * 2.f * float((doorTries_ + 1) / 2);
  event("no passenger answered the doors; moving " + fixed1(stopShift_) + " m along the stop");
  phase_ = Phase::driving;
  phaseStart_ = gameNow();
}

void Autopilot::boarding(engine::Scene&) {
  setAxes(0.f, 0.f);
  if (checkTimeLimit()) return;
  if (GameController::isBusLocked) return;
  // The lock is off, so the game's counter is up to date. A lock that ended without a stop being
  // served leaves the count as it was and logs nothing.
  const int served = stopsTotal_ - GameController::totalStopPointsCount;
  if (served > servedSeen_) {
    servedSeen_ = served;
    event("stop served " + std::to_string(served) + " of " + std::to_string(stopsTotal_) + " (" + stopLabel_ + ")");
  }
  stopShift_ = 0.f;
  doorTries_ = 0;
  // Checked after the count so that the last stop still gets its event before the mission's end is
  // announced.
  if (checkPanels()) return;
  phase_ = Phase::driving;
  phaseStart_ = gameNow();
}

void Autopilot::seaDrive(engine::Scene& s) {
  engine::Toggle* handBrake = hudToggle(s, handBrakeToggle_, "ToggleHandBrake");
  if (handBrake && handBrake->isOn) {
    setAxes(0.f, 0.f);
    if (handBrake->interactable) pressHandBrake(handBrake);
    return;
  }
  // Along the roads to the quay (buildings stand in the way east), then due
  // east: the land ends at the quay and the water lies beyond it.
  const BusPose pose = busPose();
  // Built on the first frame with the hand brake off and kept from then on; departing() clears it
  // for the next attempt.
  if (seaRoute_.empty()) {
    seaRoute_.setRoute(roadToTheQuay(s, pose), pose.position);
    // With no waypoint ahead, a one-metre stub to the east stands in. Its remaining length is
    // below 12 at once, so the drive due east starts immediately and the search is not repeated.
    if (seaRoute_.empty()) seaRoute_.setRoute({pose.position, pose.position + engine::Vec3(1.f, 0.f, 0.f)}, pose.position);
  }
  seaRoute_.advance(pose.position);
  if (seaRoute_.remaining() > 12.f) {
    const DriveAxes a = seaRoute_.drive(pose, std::nullopt, DrivingStyle{});
    setAxes(a.horizontal, a.vertical);
    return;
  }
  // The aim moves along with the bus, so it is never reached and the bus keeps heading east.
  const engine::Vec3 east = pose.position + engine::Vec3(200.f, 0.f, 0.f);
  setAxes(pursuitAxis(pose, east, 0.5f), paceAxis(pose.speed, 11.f));
}

std::vector<engine::Vec3> Autopilot::roadToTheQuay(engine::Scene& s, const BusPose& pose) const {
  // Breadth first along the lanes from the waypoint ahead of the bus to the one furthest east.
  std::vector<Waypoint*> all = s.findComponents<Waypoint>();
  Waypoint* start = nullptr;
  float best = 1e9f;
  for (Waypoint* w : all) {
    const engine::Vec3 d = w->transform().position() - pose.position;
    // Leaves out waypoints behind the bus or less than 2 m ahead of it, so that the route does not
    // begin with a turn back.
    if (glm::dot(d, pose.forward) < 2.f) continue;
    const float dist = glm::length(d);
    if (dist < best) best = dist, start = w;
  }
  if (!start) return {};
  // The map holds each waypoint's predecessor and also serves as the visited set: emplace()
  // succeeds once per waypoint, so loops in the lanes cannot run forever. The start's null
  // predecessor ends the walk back.
  std::map<const Waypoint*, const Waypoint*> from{{start, nullptr}};
  std::vector<const Waypoint*> queue{start};
  const Waypoint* goal = start;
  // Goes by index because the queue grows inside the loop, which could invalidate iterators.
  for (size_t i = 0; i < queue.size(); ++i) {
    const Waypoint* w = queue[i];
    if (w->transform().position().x > goal->transform().position().x) goal = w;
    for (const Waypoint* n : {w->next.get(), w->left.get(), w->right.get()})
      if (n && from.emplace(n, w).second) queue.push_back(n);
  }
  std::vector<engine::Vec3> pts;
  // Collected from the goal back to the start with the bus last, then reversed to give bus, start
  // and on to the goal.
  for (const Waypoint* w = goal; w; w = from[w]) pts.push_back(w->transform().position());
  pts.push_back(pose.position);
  std::reverse(pts.begin(), pts.end());
  return pts;
}

// ---- Back in the garage ------------------------------------------------------

void Autopilot::returning(engine::Scene&) {
  setAxes(0.f, 0.f);
  if (MainMenuController::gameStatus != GameStatus::main_menu) {
    // The limit still applies while waiting for the menu. The result can be ignored because
    // nothing follows in this frame.
    checkTimeLimit();
    return;
  }
  event("back in garage");
  finishMission(status_);
}

bool Autopilot::checkPoses(engine::Scene& s) {
  for (engine::RigidBody* b : s.findComponents<engine::RigidBody>()) {
    const engine::Vec3 p = b->transform().position();
    const engine::Quat q = b->transform().rotation();
    // Adding the components tests them together: a NaN or an infinity in one of them makes the sum
    // non-finite too.
    if (std::isfinite(p.x + p.y + p.z) && std::isfinite(q.w + q.x + q.y + q.z)) continue;
    std::fprintf(stderr, "stopline: the pose of '%s' is not a number (t=%.1f s)\n", b->object().path().c_str(),
                 gameNow());
    stopRun(1);
    return false;
  }
  return true;
}

void Autopilot::finishMission(const std::string& status) {
  MissionResult r;
  r.bus = busName_;
  r.mission = missionNumber_;
  r.status = status;
  // A completion whose unlock never reached the disk is lost at the next start.
  if (status == "complete" && engine::Engine::get().settings().failedSaves() > failedSavesStart_) r.status = "unsaved";
  r.retried = attempts_ > 1;
  r.total = stopsTotal_;
  // A locked mission never departed, so the counters still belong to whatever came before; it
  // reports zeros here and below.
  r.served = status == "locked" ? 0 : std::max(0, stopsTotal_ - GameController::totalStopPointsCount);
  if (status == "locked") r.total = 0;
  r.errors = status == "locked" ? 0 : engine::errorCount() - errorsStart_;
  if (status != "locked") r.redLightsRun = road_.redLightsRun(), r.carContacts = road_.carContacts();
  r.simSeconds = status == "locked" ? 0.0 : gameNow() - simStart_;
  r.wallSeconds = status == "locked" ? 0.0 : wallNow() - wallStart_;

  // Returns before a result is stored, so a mission gets one line. attempts_ stays at 1 and
  // missionWanted_ is unchanged, so garage() picks the same mission again and keeps its error
  // baseline.
  const bool retry = plan_.wholeCatalogue && status == "failed" && attempts_ < 2;
  if (retry) {
    event("failed on attempt " + std::to_string(attempts_) + "; trying again");
    phase_ = Phase::garage;
    return;
  }
  results_.push_back(r);
  std::fprintf(out_, "%s\n", r.line().c_str());
  std::fflush(out_);
  // A loop runs for hours: only the last result decides what comes next.
  if (plan_.loop && results_.size() > 1) results_.erase(results_.begin(), results_.end() - 1);
  nextMission();
}

// The count and the wanted number move together, so that reportRestLocked() starts at the mission
// after this one.
void Autopilot::nextMission() {
  const MissionResult& last = results_.back();
  attempts_ = 0;
  stopsTotal_ = 0;
  --missionsLeft_;
  ++missionWanted_;
  if (missionsLeft_ > 0 && last.status == "complete") {
    phase_ = Phase::garage;
    return;
  }
  // Nothing unlocks after a failure or a time-out: the rest of the catalogue stays locked.
  reportRestLocked();
  stopRun(0);
}

void Autopilot::reportRestLocked() {
  if (!plan_.wholeCatalogue) return;
  // If mission 5 of 12 fails, 7 are left and the wanted number is 6, so lines for 6 to 12 follow.
  for (; missionsLeft_ > 0; --missionsLeft_, ++missionWanted_) {
    MissionResult r;
    r.bus = busName_;
    r.mission = missionWanted_;
    r.status = "locked";
    results_.push_back(r);
    std::fprintf(out_, "%s\n", r.line().c_str());
  }
  std::fflush(out_);
}

// Does nothing once the run is over, so a late call adds no second result. It leaves setupError_
// at 0, which lets exitCode() report the time-out.
void Autopilot::timeOut() {
  if (phase_ == Phase::done) return;
  timedOut_ = true;
  // In the garage no mission is under way, so only the flag records the time-out.
  if (phase_ != Phase::garage) {
    MissionResult r;
    r.bus = busName_;
    r.mission = missionNumber_;
    r.status = "timeout";
    r.retried = attempts_ > 1;
    r.total = stopsTotal_;
    r.errors = engine::errorCount() - errorsStart_;
    r.redLightsRun = road_.redLightsRun();
    r.carContacts = road_.carContacts();
    r.served = std::max(0, stopsTotal_ - GameController::totalStopPointsCount);
    r.simSeconds = gameNow() - simStart_;
    r.wallSeconds = wallNow() - wallStart_;
    results_.push_back(r);
    std::fprintf(out_, "%s\n", r.line().c_str());
    std::fflush(out_);
    // The same step as in nextMission(), so the timed-out mission is not listed again as locked.
    --missionsLeft_;
    ++missionWanted_;
  }
  // Before the bus is chosen the number of missions left has not been taken from its catalogue, so
  // there is nothing to list.
  if (busChosen_) reportRestLocked();
  setAxes(0.f, 0.f);
  phase_ = Phase::done;
}
