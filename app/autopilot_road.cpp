#include "app/autopilot_road.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/autopilot_driver.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/transform.hpp"
#include "play/trafic_light_controller.hpp"
#include "play/traffic_system_vehicle.hpp"

namespace {

using engine::Vec3;
using Status = TraficLightController::TraficLightStatus;

constexpr float kLineMargin = 1.5f;     // m the front stands short of a stop line
constexpr float kCarGap = 4.f;          // m kept to the car in front
constexpr float kCrossingGap = 6.f;     // m kept short of where a moving car will cross
constexpr float kLookAhead = 70.f;      // m of route watched for cars
// A full brake stops the buses at about 6 m/s² and bites within the frame that
// applies it; a yellow light is stopped for only where the bus can do so on less.
constexpr float kFullBraking = 5.f;     // m/s²
constexpr float kPedalLag = 0.1f;       // s, beyond the frame that carries the decision out
constexpr float kStopShort = 1.f;       // m the front is to stand short of the line at least
constexpr float kPickUp = 0.5f;         // m/s² counted on when the bus gathers speed
constexpr double kGoMargin = 0.3;       // s to spare when the bus goes on through a yellow
constexpr double kKeepGoingMargin = 0.1;  // s it may lose on the way before it stops after all
constexpr float kSightRange = 150.f;    // m of route over which lights are watched
constexpr double kLookGap = 0.5;        // s unwatched after which a light's phase is unknown
constexpr float kSpeedSlack = 0.3f;     // m/s the bus may run above the speed it aims for
constexpr float kLowestCap = 3.f;       // m/s
constexpr float kMovingOff = 2.f;       // m/s a car about to move off is expected to reach
constexpr double kMovingOffWithin = 4.0;  // s after its brake came off
constexpr float kCautionRange = 40.f;   // m from the bus's front
constexpr float kCautionWidth = 9.f;    // m beside the bus's path
constexpr float kCautionSpeed = 6.f;    // m/s
constexpr float kTurning = 0.15f;       // rad/s of yaw: a car in a turn
constexpr float kPlannedBraking = 1.6f;  // m/s², as the route follower plans its stops
constexpr float kCarHalfLength = 2.6f, kCarHalfWidth = 1.f;  // m, an AI car seen from outside

float flat(const Vec3& a) { return std::hypot(a.x, a.z); }

Vec3 busVelocity(engine::SceneObject& bus) {
  const auto* b = bus.component<engine::RigidBody>();
  return b ? b->velocity() : Vec3(0.f);
}

// Arc length and distance of the point of the route window [from, to] nearest `p`.
bool project(const RouteFollower& route, const Vec3& p, float from, float to, float& arc, float& off) {
  const auto& pts = route.points();
  float best = 1e30f;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const float a0 = route.arcLength(i), a1 = route.arcLength(i + 1);
    if (a1 < from || a0 > to) continue;
    const Vec3 d = pts[i + 1] - pts[i];
    const float len2 = d.x * d.x + d.z * d.z;
    float t = len2 > 1e-6f ? ((p.x - pts[i].x) * d.x + (p.z - pts[i].z) * d.z) / len2 : 0.f;
    t = std::clamp(t, 0.f, 1.f);
    const Vec3 q = pts[i] + d * t;
    const float dist = flat(p - q);
    if (dist < best) best = dist, arc = a0 + (a1 - a0) * t;
  }
  off = best;
  return best < 1e29f;
}

engine::Vec3 routeDirectionAt(const RouteFollower& route, float arc) {
  Vec3 d = route.pointAtArc(arc + 1.f) - route.pointAtArc(arc - 1.f);
  d.y = 0.f;
  const float l = flat(d);
  return l > 1e-4f ? d / l : Vec3(0.f, 0.f, 1.f);
}

}  // namespace

BusOutline measureOutline(engine::SceneObject& bus) {
  BusOutline o;
  float front = -1e9f, half = 0.f;
  for (engine::BoxCollider* b : bus.componentsInChildren<engine::BoxCollider>(true)) {
    if (b->isTrigger || b->object().tag() != "Player") continue;
    const engine::Transform& t = b->transform();
    for (int k = 0; k < 8; ++k) {
      const Vec3 corner = b->center + b->size * 0.5f * Vec3(k & 1 ? 1.f : -1.f, k & 2 ? 1.f : -1.f, k & 4 ? 1.f : -1.f);
      const Vec3 local = bus.transform().inverseTransformPoint(t.transformPoint(corner));
      front = std::max(front, local.z);
      half = std::max(half, std::fabs(local.x));
    }
  }
  if (front > -1e8f) o.frontZ = front;
  if (half > 0.f) o.halfWidth = half;
  return o;
}

engine::Vec3 RoadSense::stopLine(const TraficLightController& l, Vec3* heading, float* halfWidth) {
  const engine::Transform& t = l.transform();
  float depth = 0.f, width = 2.5f;
  if (auto* box = l.object().component<engine::BoxCollider>()) {
    depth = box->size.z * 0.5f;
    width = box->size.x * 0.5f;
  }
  if (heading) *heading = t.forward();
  if (halfWidth) *halfWidth = width;
  return t.transformPoint({0.f, 0.f, depth});
}

void RoadSense::setRoute(engine::Scene& s, const RouteFollower& route) {
  lines_.clear();
  cars_.clear();
  for (TrafficSystemVehicle* v : s.findComponents<TrafficSystemVehicle>()) cars_.emplace_back(v);
  const std::vector<TraficLightController*> all = s.findComponents<TraficLightController>();
  if (watched_.empty())
    for (TraficLightController* l : all) {
      Watched& w = watched_.emplace_back(Watched{l, 0.f, false});
      w.line = stopLine(*l, &w.heading, &w.half);
    }
  if (route.empty()) return;
  if (all != linesFor_) {
    linesFor_ = all;
    byX_.clear();
    widestReach_ = 0.f;
    for (size_t k = 0; k < all.size(); ++k) {
      Line x{all[k], Vec3(0.f), Vec3(0.f), 0.f, k};
      float half = 0.f;
      x.at = stopLine(*all[k], &x.heading, &half);
      x.reach = half + 1.f;
      widestReach_ = std::max(widestReach_, x.reach);
      byX_.push_back(x);
    }
    std::sort(byX_.begin(), byX_.end(), [](const Line& a, const Line& b) { return a.at.x < b.at.x; });
  }
  // Every pass of the route over a line, going its way: each segment against the
  // lines near it (a route runs past thousands of points and dozens of lights).
  const auto& pts = route.points();
  std::vector<std::pair<size_t, float>> crossed;  // a segment's lines: scene order, arc
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const Vec3 a = pts[i], d = pts[i + 1] - a;
    const float len = flat(d);
    if (len < 1e-3f) continue;
    const Vec3 dir = d / len;
    const float loX = std::min(a.x, a.x + d.x), hiX = std::max(a.x, a.x + d.x);
    const float loZ = std::min(a.z, a.z + d.z), hiZ = std::max(a.z, a.z + d.z);
    crossed.clear();
    auto x0 = std::lower_bound(byX_.begin(), byX_.end(), loX - widestReach_,
                               [](const Line& l, float v) { return l.at.x < v; });
    for (auto it = x0; it != byX_.end() && it->at.x <= hiX + widestReach_; ++it) {
      const Line& x = *it;
      if (x.at.x < loX - x.reach || x.at.x > hiX + x.reach || x.at.z < loZ - x.reach || x.at.z > hiZ + x.reach)
        continue;
      if (dir.x * x.heading.x + dir.z * x.heading.z < 0.7f) continue;
      // Where the segment crosses the line's plane.
      const float s0 = (a.x - x.at.x) * x.heading.x + (a.z - x.at.z) * x.heading.z;
      const float s1 = (pts[i + 1].x - x.at.x) * x.heading.x + (pts[i + 1].z - x.at.z) * x.heading.z;
      if (!(s0 < 0.f && s1 >= 0.f)) continue;
      const float t = s0 / (s0 - s1);
      const Vec3 q = a + d * t;
      if (flat(q - x.at) > x.reach) continue;
      crossed.emplace_back(x.order, route.arcLength(i) + len * t);
    }
    std::sort(crossed.begin(), crossed.end());
    for (const auto& [k, arc] : crossed) lines_.push_back({all[k], arc});
  }
  std::stable_sort(lines_.begin(), lines_.end(), [](const LineOnRoute& a, const LineOnRoute& b) { return a.arc < b.arc; });
}

float RoadSense::reaction() const { return frame_ + handsLag_ + kPedalLag; }

float RoadSense::stoppingDistance(float v) const {
  v = std::max(v, 0.f);
  return v * reaction() + v * v / (2.f * kFullBraking) + kStopShort;
}

float RoadSense::timeToLine(float lineArc, float d, float v, float top, const PlannedSpeed& planned) const {
  if (d <= 0.f) return 0.f;
  const int n = std::max(1, int(std::ceil(d)));
  const float dx = d / float(n);
  float t = 0.f;
  for (int i = 0; i < n; ++i) {
    const float x = d - (float(i) + 0.5f) * dx;  // metres short of the line
    float u = std::sqrt(v * v + 2.f * kPickUp * (d - x));
    u = std::min(u, planned ? planned(lineArc - x) : top);
    t += dx / std::max(u, 0.3f);
  }
  return t;
}

float RoadSense::noDilemmaSpeed(float lineArc, float d, const PlannedSpeed& planned) const {
  const float top = DrivingStyle{}.cruiseSpeed;
  const float ramp = kPlannedBraking * 0.85f * 0.85f;  // m/s², as gently as the route follower slows
  // With a yellow seen at once, the front has to be over the line by the frame before red.
  const float budget =
      float(TraficLightController::kYellowSeconds - 2.0 * frame_ - kGoMargin - kKeepGoingMargin);
  // Beyond this even the top speed can be stopped from; further out still, the
  // bus has room to slow gently to any speed by then.
  const float reach = stoppingDistance(top + kSpeedSlack) + 1.f;
  if (d > reach + (top * top - kLowestCap * kLowestCap) / (2.f * ramp)) return top;
  const int n = int(std::ceil(reach / 0.5f));
  std::vector<float> plan(size_t(n) + 1);
  for (int i = 0; i <= n; ++i) plan[size_t(i)] = planned ? planned(lineArc - 0.5f * float(i)) : top;
  auto rampSpeed = [&](float c, float x) {
    return std::sqrt(c * c + 2.f * ramp * std::max(0.f, x - stoppingDistance(c + kSpeedSlack)));
  };
  // The fastest approach, slowing gently to `c` by where `c` can still be stopped
  // from, on which every point either stops or clears in time.
  for (float c = top; c >= kLowestCap; c -= 0.25f) {
    bool safe = true;
    float t = 0.f;
    for (int i = 1; i <= n && safe && 0.5f * float(i) <= d + 0.5f; ++i) {
      const float x = 0.5f * float(i);
      const float u = std::min(rampSpeed(c, x), plan[size_t(i)]);
      const float mid = std::min(rampSpeed(c, x - 0.25f), 0.5f * (plan[size_t(i)] + plan[size_t(i) - 1]));
      t += 0.5f / std::max(mid, 0.3f);
      safe = t <= budget || stoppingDistance(u + kSpeedSlack) <= x;
    }
    if (safe) return rampSpeed(c, d);
  }
  return rampSpeed(kLowestCap, d);
}

void RoadSense::watchLights(float frontArc, double now) {
  for (const LineOnRoute& l : lines_) {
    if (!l.light || l.arc < frontArc - 0.3f || l.arc > frontArc + kSightRange) continue;
    const int status = int(l.light->currentStatus);
    Phase& p = phases_[l.light.get()];
    if (p.status < 0 || now < p.lastSeen || now - p.lastSeen > kLookGap) {
      // Nothing known of how long it has shown this.
      p = Phase{status, now, now, false};
    } else if (status != p.status) {
      // It changed after the last look, at the earliest just after it.
      p.status = status;
      p.since = p.lastSeen;
      p.startSeen = true;
    }
    p.lastSeen = now;
  }
}

std::optional<float> RoadSense::lightHold(float frontArc, float speed, double now,
                                          const PlannedSpeed& planned) {
  watchLights(frontArc, now);
  const LineOnRoute* next = nullptr;
  for (const LineOnRoute& l : lines_)
    if (l.light && l.arc > frontArc - 0.3f) {
      next = &l;
      break;
    }
  if (!next || next->arc - frontArc > 120.f) {
    ahead_ = nullptr;
    return std::nullopt;
  }
  const TraficLightController& light = *next->light;
  // What was decided for this light holds over a new route.
  if (&light != ahead_) {
    ahead_ = &light;
    decision_ = Decision::none;
  }
  const Phase& phase = phases_[&light];
  const float d = next->arc - frontArc;
  const float v = std::max(speed, 0.f);
  const float top = DrivingStyle{}.cruiseSpeed;
  const std::optional<float> hold = next->arc - kLineMargin;
  const bool canStop = stoppingDistance(v) <= d;
  switch (light.currentStatus) {
    case Status::green: {
      decision_ = Decision::none;
      // A green seen to begin turns yellow no sooner than its length after; one
      // already green when first seen may turn at any moment.
      const double redAt = phase.since + light.traficLightTime;
      const bool clearsFirst =
          phase.startSeen && now + timeToLine(next->arc, d, v, top, planned) <= redAt - frame_ - kGoMargin;
      if (!clearsFirst) speedCap_ = noDilemmaSpeed(next->arc, d, planned);
      return std::nullopt;
    }
    case Status::yellow: {
      // The light turned after the last look that showed it green: red follows
      // the yellow's length after that, and the front has to be over the line by
      // the frame before. A yellow already showing when first seen may end now.
      const double redAt = phase.startSeen ? phase.since + TraficLightController::kYellowSeconds : now;
      const double left = redAt - frame_ - now;
      const double t = timeToLine(next->arc, d, v, top, planned);
      if (decision_ == Decision::none) {
        // Through if it clears in time with a margin; else it stops, unless it cannot
        // and just clears in time. Once stopping it stops: its brake may still be on the way.
        decision_ = t <= left - kGoMargin || (!canStop && t <= left) ? Decision::going : Decision::stopping;
      } else if (decision_ == Decision::going && t > left - kKeepGoingMargin && canStop) {
        // Going on through, checked every frame: too slow now, it stops while it still can.
        decision_ = Decision::stopping;
      }
      return decision_ == Decision::going ? std::nullopt : hold;
    }
    case Status::red:
      // Already through on yellow: stopping now would leave the bus in the junction,
      // unless it can still stop short of the line.
      if (decision_ == Decision::going && !canStop) return std::nullopt;
      decision_ = Decision::stopping;
      return hold;
  }
  return std::nullopt;
}

std::optional<float> RoadSense::carHold(const RouteFollower& route, float frontArc, const BusOutline& bus,
                                        double now) {
  std::optional<float> hold;
  for (const auto& ref : cars_) {
    const TrafficSystemVehicle* car = ref.get();
    if (!car || !car->object().activeInHierarchy()) continue;
    const Vec3 at = car->transform().position();
    if (flat(at - route.pointAtArc(frontArc)) > kLookAhead + 10.f) continue;
    Vec3 vel(0.f);
    if (const auto* body = car->localRigidbody.get()) vel = body->velocity();
    // A standing car without its brake lights on is about to move off.
    const bool braked = car->braked();
    // Standing braked with the bus in its way (it honks), a car waits for the bus and
    // stays put until the bus has left: it goes nowhere meanwhile. Beside the bus, its
    // middle not ahead of the front, it points at the bus's side and the way on is free.
    if (braked && car->busAhead() && flat(vel) < 0.5f) {
      float arc = 0.f, off = 0.f;
      if (!project(route, at, frontArc - 15.f, frontArc + kLookAhead, arc, off) || arc <= frontArc) continue;
      const float across = std::fabs(glm::dot(car->transform().forward(), routeDirectionAt(route, arc)));
      const float reach =
          kCarHalfWidth + (kCarHalfLength - kCarHalfWidth) * std::sqrt(std::max(0.f, 1.f - across * across));
      if (off > bus.halfWidth + reach + 0.6f) continue;
      const float stand = arc - kCarHalfLength - kCarGap;
      if (!hold || stand < *hold) hold = stand;
      continue;
    }
    // One that has stood so for long is stuck, not leaving.
    double& lively = lively_[car];
    if (flat(vel) >= 1.f || braked) lively = now;
    if (flat(vel) < 1.f && !braked && now - lively < kMovingOffWithin) vel = car->transform().forward() * kMovingOff;
    const float corridor = bus.halfWidth + kCarHalfWidth + 0.6f;
    // Turning as it turns now: a car swinging across the bus's lane is seen coming.
    float yawRate = 0.f;
    if (const auto* body = car->localRigidbody.get()) yawRate = body->angularVelocity().y;
    const float speed = flat(vel);
    const Vec3 front = route.pointAtArc(frontArc);
    // Near a car crossing or turning across its way, the bus slows so it can stop for whatever it does.
    if (speed > 1.f && flat(at - front) < kCautionRange) {
      float arc0 = 0.f, off0 = 0.f;
      if (project(route, at, frontArc - 1.f, frontArc + kLookAhead, arc0, off0) && off0 < kCautionWidth) {
        const Vec3 along = routeDirectionAt(route, arc0);
        const float alongSpeed = vel.x * along.x + vel.z * along.z;
        const bool across = std::fabs(alongSpeed) < 0.7f * speed, turning = std::fabs(yawRate) > kTurning;
        if (alongSpeed < 1.f && (across || turning)) {
          const float d = kCautionSpeed * kCautionSpeed / (2.f * kPlannedBraking * 0.85f * 0.85f);
          if (!hold || frontArc + d < *hold) hold = frontArc + d;
        }
      }
    }
    // Where it is, and where it will be over the next seconds if it keeps going.
    Vec3 p = at, v = vel;
    for (float t = 0.f; t <= 3.01f; t += 0.5f) {
      if (t > 0.f) {
        const float turn = yawRate * 0.5f, c = std::cos(turn), sn = std::sin(turn);
        v = Vec3(v.x * c + v.z * sn, 0.f, -v.x * sn + v.z * c);
        p += v * 0.5f;
      }
      float arc = 0.f, off = 0.f;
      if (!project(route, p, frontArc - 15.f, frontArc + kLookAhead, arc, off)) break;
      if (off > corridor + (t > 0.f ? 0.5f : 0.f)) continue;
      // Beside the bus's body a car is not in its way: stopping would not help. At the
      // front corner it is: the bus stops where it stands.
      if (arc < frontArc - 2.f) continue;
      const Vec3 along = routeDirectionAt(route, arc);
      const float movingAlong = v.x * along.x + v.z * along.z;
      const float gap = t == 0.f ? kCarGap : kCrossingGap;
      // A car ahead going the bus's way is followed; one across its path is waited for.
      float stand = arc - kCarHalfLength - gap;
      if (t > 0.f && movingAlong > 1.f) break;
      if (!hold || stand < *hold) hold = stand;
      break;
    }
  }
  return hold;
}

std::optional<float> RoadSense::holdFront(const RouteFollower& route, float frontArc, float speed,
                                          const BusOutline& bus, double now, const PlannedSpeed& planned) {
  if (lastNow_ >= 0.0 && now > lastNow_) frame_ = float(std::clamp(now - lastNow_, 0.01, 0.25));
  lastNow_ = now;
  speedCap_ = std::numeric_limits<float>::infinity();
  std::optional<float> a = lightHold(frontArc, speed, now, planned), b = carHold(route, frontArc, bus, now);
  holdingLight_ = a && (!b || *a <= *b) ? ahead_ : nullptr;
  if (a && b) return std::min(*a, *b);
  return a ? a : b;
}

void RoadSense::measure(engine::Scene& s, engine::SceneObject& bus, const BusOutline& outline) {
  // Stop lines crossed by the bus's front while their light shows red.
  const engine::Transform& bt = bus.transform();
  const Vec3 front = bt.transformPoint({0.f, 0.f, outline.frontZ});
  const Vec3 forward = bt.forward();
  for (Watched& w : watched_) {
    const TraficLightController* l = w.light.get();
    if (!l) continue;
    const Vec3 heading = w.heading;
    const float half = w.half;
    const Vec3 rel = front - w.line;
    const float side = rel.x * heading.x + rel.z * heading.z;
    const float across = std::fabs(rel.x * heading.z - rel.z * heading.x);
    const bool near = across < half + 0.5f && std::fabs(side) < 20.f &&
                      forward.x * heading.x + forward.z * heading.z > 0.5f;
    if (near && w.seen && w.lastSide < 0.f && side >= 0.f && l->currentStatus == Status::red) ++redLightsRun_;
    w.seen = near;
    w.lastSide = side;
  }
  // Cars whose body touches one of the bus's.
  std::set<const TrafficSystemVehicle*> now;
  auto* world = s.findService<engine::PhysicsWorld>();
  if (!world) return;
  auto carOf = [](engine::Collider* c) -> const TrafficSystemVehicle* {
    engine::RigidBody* b = c->attachedBody();
    return b ? b->object().component<TrafficSystemVehicle>() : nullptr;
  };
  // The bus's bodies: its own, and a trailer's beside it under the same holder.
  engine::Transform* holder = bt.parent() ? bt.parent() : &bus.transform();
  if (bodiesOf_.get() != &holder->object()) {
    bodiesOf_ = engine::Ref<engine::SceneObject>(&holder->object());
    busBodies_.clear();
    for (engine::RigidBody* b : holder->object().componentsInChildren<engine::RigidBody>()) busBodies_.push_back(b);
  }
  auto isBus = [&](engine::Collider* c) {
    return std::find(busBodies_.begin(), busBodies_.end(), c->attachedBody()) != busBodies_.end();
  };
  for (const auto& [a, b] : world->touchingColliders()) {
    if (isBus(a)) {
      if (const auto* car = carOf(b)) now.insert(car);
    } else if (isBus(b)) {
      if (const auto* car = carOf(a)) now.insert(car);
    }
  }
  for (const auto* car : now)
    if (!touching_.count(car)) {
      ++carContacts_;
      const auto* body = car->localRigidbody.get();
      char b[240];
      const Vec3 rel = bt.inverseTransformPoint(car->transform().position());
      const float heading = glm::degrees(std::atan2(glm::dot(car->transform().forward(), bt.right()),
                                                    glm::dot(car->transform().forward(), forward)));
      std::snprintf(b, sizeof b, "%s at %.1f m/s, the bus at %.1f m/s; the car %.1f m ahead, %.1f m right, heading %.0f°",
                    car->object().name().c_str(), body ? glm::length(body->velocity()) : 0.f,
                    glm::length(busVelocity(bus)), rel.z, rel.x, heading);
      lastContact_ = b;
    }
  touching_.swap(now);
}

void RoadSense::resetCounts() {
  redLightsRun_ = carContacts_ = 0;
  touching_.clear();
  for (Watched& w : watched_) w.seen = false;
}
