#pragma once
// What the autopilot sees of the traffic around the bus, as a driver does: the
// light of the approach ahead and the cars on or crossing its path. And what
// the physics says the bus did: stop lines crossed at red, cars touched.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/ref.hpp"

namespace engine {
class Scene;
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

  // The arc length where the bus's front must stand still, if anything ahead
  // asks for it: a red light, a yellow one it can stop for, a car in the way.
  std::optional<float> holdFront(const RouteFollower& route, float frontArc, float speed, const BusOutline& bus,
                                 double now);

  // The light the last hold stopped the bus for, if a light did.
  const TraficLightController* holdingLight() const { return holdingLight_; }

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
  };
  std::optional<float> lightHold(float frontArc, float speed, double now);
  std::optional<float> carHold(const RouteFollower& route, float frontArc, const BusOutline& bus, double now);

  std::vector<LineOnRoute> lines_;
  std::vector<engine::Ref<TrafficSystemVehicle>> cars_;
  std::vector<Watched> watched_;
  // The light ahead as last seen: when it turned yellow, and whether the bus goes on through.
  const TraficLightController* ahead_ = nullptr;
  const TraficLightController* holdingLight_ = nullptr;
  int lastStatus_ = -1;
  double yellowSince_ = 0.0;
  bool committed_ = false;
  std::set<const TrafficSystemVehicle*> touching_;
  std::map<const TrafficSystemVehicle*, double> lively_;  // last seen moving or braked
  int redLightsRun_ = 0, carContacts_ = 0;
  std::string lastContact_;
};
