#pragma once
// What the autopilot sees of the traffic around the bus, as a driver does: the
// light of the approach ahead and the cars on or crossing its path. And what
// the physics says the bus did: stop lines crossed at red, cars touched.
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/ref.hpp"

namespace engine {
class Scene;
class RigidBody;
class SceneObject;
}  // namespace engine
class RouteFollower;
class TraficLightController;
class TrafficSystemVehicle;

// The bus's size in its own space: front face and half width, from its colliders.
struct BusOutline {
  float frontZ = 6.f;
  float halfWidth = 1.3f;
};
BusOutline measureOutline(engine::SceneObject& bus);

class RoadSense {
 public:
  // The stop lines the route runs over, in route order; call on every new route.
  void setRoute(engine::Scene& s, const RouteFollower& route);

  // The speed the driver plans with its front at an arc, for the road's own
  // reasons (its bends, the stop it heads for); empty: the cruise speed throughout.
  using PlannedSpeed = std::function<float(float frontArc)>;

  // The arc length where the bus's front must stand still, if anything ahead
  // asks for it: a red light, a yellow one it can stop for, a car in the way.
  std::optional<float> holdFront(const RouteFollower& route, float frontArc, float speed, const BusOutline& bus,
                                 double now, const PlannedSpeed& planned = {});

  // The light the last hold stopped the bus for, if a light did.
  const TraficLightController* holdingLight() const { return holdingLight_; }
  // The top speed the last holdFront allows: lower than the cruise speed only
  // near a green light that may turn yellow where the bus could neither stop
  // for it nor clear its line before red.
  float speedCap() const { return speedCap_; }
  // How long after a decision the hands bring the brake on, beyond the frame
  // that carries it out (a keyboard player's reaction and key travel).
  void setHandsLag(float seconds) { handsLag_ = seconds; }

  // After each frame, from the bus's real pose and contacts.
  void measure(engine::Scene& s, engine::SceneObject& bus, const BusOutline& outline);
  int redLightsRun() const { return redLightsRun_; }
  int carContacts() const { return carContacts_; }
  // What the last new contact was, for the run's log.
  const std::string& lastContact() const { return lastContact_; }
  void resetCounts();

  // Stop line of a light: the front edge of its stopping area, and the way it faces.
  static engine::Vec3 stopLine(const TraficLightController& l, engine::Vec3* heading = nullptr,
                               float* halfWidth = nullptr);

 private:
  struct LineOnRoute {
    engine::Ref<TraficLightController> light;
    float arc = 0.f;
  };
  struct Watched {
    engine::Ref<TraficLightController> light;
    float lastSide = 0.f;
    bool seen = false;
    // Its stop line, found once: the city's lights stand still.
    engine::Vec3 line{0.f}, heading{0.f};
    float half = 0.f;
  };
  // A light's stop line as routes are searched for it: by x, to find those near a segment.
  struct Line {
    TraficLightController* light;
    engine::Vec3 at, heading;
    float reach;    // how far from its middle the route may cross it
    size_t order;   // in the scene's order of lights
  };
  // What is known of a light's phase: when the shown status began, at the earliest.
  struct Phase {
    int status = -1;
    double lastSeen = 0.0;
    double since = 0.0;
    bool startSeen = false;  // false: it already showed this status when first seen
  };
  std::optional<float> lightHold(float frontArc, float speed, double now, const PlannedSpeed& planned);
  void watchLights(float frontArc, double now);
  float reaction() const;
  float stoppingDistance(float v) const;
  // Seconds for the front to reach the line `d` metres ahead: from `v`, gathering
  // speed slowly, and slower wherever the plan is.
  float timeToLine(float lineArc, float d, float v, float top, const PlannedSpeed& planned) const;
  // The top speed `d` metres short of a line from which a yellow shown at any
  // moment can be either stopped for or cleared before red.
  float noDilemmaSpeed(float lineArc, float d, const PlannedSpeed& planned) const;
  std::optional<float> carHold(const RouteFollower& route, float frontArc, const BusOutline& bus, double now);

  std::vector<LineOnRoute> lines_;
  std::vector<engine::Ref<TrafficSystemVehicle>> cars_;
  std::vector<Watched> watched_;
  std::vector<TraficLightController*> linesFor_;  // the lights `byX_` was made from
  std::vector<Line> byX_;
  float widestReach_ = 0.f;
  engine::Ref<engine::SceneObject> bodiesOf_;  // the holder `busBodies_` belongs to
  std::vector<const engine::RigidBody*> busBodies_;
  const TraficLightController* ahead_ = nullptr;  // the next light on the route
  const TraficLightController* holdingLight_ = nullptr;
  std::map<const TraficLightController*, Phase> phases_;
  double lastNow_ = -1.0;
  float frame_ = 0.1f;  // s between the last two looks
  float handsLag_ = 0.f;
  float speedCap_ = std::numeric_limits<float>::infinity();
  // For the light ahead while it shows yellow or red: through, or stop short of it.
  enum class Decision { none, going, stopping };
  Decision decision_ = Decision::none;
  std::set<const TrafficSystemVehicle*> touching_;
  std::map<const TrafficSystemVehicle*, double> lively_;  // last seen moving or braked
  int redLightsRun_ = 0, carContacts_ = 0;
  std::string lastContact_;
};
