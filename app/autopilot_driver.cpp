#include "app/autopilot_driver.hpp"

#include <algorithm>
#include <cmath>

namespace {

using engine::Vec3;

float flatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Heading change (radians, absolute) at point i between its two segments.
float turnAt(const std::vector<Vec3>& p, size_t i) {
  if (i == 0 || i + 1 >= p.size()) return 0.f;
  const engine::Vec2 a{p[i].x - p[i - 1].x, p[i].z - p[i - 1].z};
  const engine::Vec2 b{p[i + 1].x - p[i].x, p[i + 1].z - p[i].z};
  const float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-4f || lb < 1e-4f) return 0.f;
  const float cross = a.x * b.y - a.y * b.x, dot = glm::dot(a, b);
  return std::fabs(std::atan2(cross, dot));
}

}  // namespace

void RouteFollower::setRoute(std::vector<Vec3> points, const Vec3& from) {
  points_ = std::move(points);
  arc_.assign(points_.size(), 0.f);
  for (size_t i = 1; i < points_.size(); ++i) arc_[i] = arc_[i - 1] + flatDistance(points_[i - 1], points_[i]);
  seg_ = 0;
  along_ = 0.f;
  if (empty()) return;
  // Start at the nearest point, wherever on the route the bus stands.
  size_t best = 0;
  float bestD = 1e30f;
  for (size_t i = 0; i + 1 < points_.size(); ++i) {
    const float d = flatDistance(points_[i], from);
    if (d < bestD) bestD = d, best = i;
  }
  // From the segment that ends there: the bus may stand short of that point.
  seg_ = best > 0 ? best - 1 : 0;
  along_ = arc_[seg_];
  advance(from);
}

void RouteFollower::advance(const Vec3& pos) {
  if (empty()) return;
  const float window = 40.f;  // m of route searched ahead of the last projection
  float bestD = 1e30f, bestAlong = along_;
  size_t bestSeg = seg_;
  for (size_t i = seg_; i + 1 < points_.size() && arc_[i] <= along_ + window; ++i) {
    const Vec3 &a = points_[i], &b = points_[i + 1];
    const float len = arc_[i + 1] - arc_[i];
    float t = 0.f;
    if (len > 1e-4f) t = std::clamp(((pos.x - a.x) * (b.x - a.x) + (pos.z - a.z) * (b.z - a.z)) / (len * len), 0.f, 1.f);
    const Vec3 q = a + (b - a) * t;
    const float d = flatDistance(q, pos);
    // Strictly nearer only: of two equally near passes the earlier one holds.
    if (d < bestD - 1e-3f) bestD = d, bestSeg = i, bestAlong = arc_[i] + t * len;
  }
  if (bestAlong >= along_) {
    seg_ = bestSeg;
    along_ = bestAlong;
  }
}

float RouteFollower::arcLength(size_t index) const {
  if (arc_.empty()) return 0.f;
  return arc_[std::min(index, arc_.size() - 1)];
}

float RouteFollower::remaining() const { return arc_.empty() ? 0.f : arc_.back() - along_; }

Vec3 RouteFollower::pointAhead(float distance) const { return pointAtArc(along_ + distance, seg_); }

Vec3 RouteFollower::pointAtArc(float s, size_t from) const {
  if (points_.empty()) return Vec3(0.f);
  if (s <= 0.f) return points_.front();
  size_t i = std::min(from, points_.size() - 1);
  while (i > 0 && arc_[i] > s) --i;
  for (; i + 1 < points_.size(); ++i) {
    if (arc_[i + 1] >= s) {
      const float len = arc_[i + 1] - arc_[i];
      const float t = len > 1e-4f ? std::clamp((s - arc_[i]) / len, 0.f, 1.f) : 1.f;
      return points_[i] + (points_[i + 1] - points_[i]) * t;
    }
  }
  return points_.back();
}

float RouteFollower::bendSpeedAt(float along, const DrivingStyle& style) const {
  float allowed = style.cruiseSpeed;
  if (empty()) return allowed;
  // The radius of each bend ahead: the circle through the route points `span`
  // metres either side. A junction corner drawn as one or two sharp vertices
  // reads as the tight arc the bus really has to drive.
  const float span = 6.f;
  // From the bend the bus is in (its vertex may lie just behind) to the horizon.
  size_t first = size_t(std::upper_bound(arc_.begin(), arc_.end(), along) - arc_.begin());
  first = std::clamp<size_t>(first, 1, points_.size() - 1);
  while (first > 1 && arc_[first - 1] >= along - span) --first;
  for (size_t j = first; j + 1 < points_.size() && arc_[j] <= along + style.bendHorizon; ++j) {
    if (turnAt(points_, j) < 0.02f) continue;
    const Vec3 a = pointAtArc(arc_[j] - span, j), b = points_[j], c = pointAtArc(arc_[j] + span, j);
    const engine::Vec2 ab{b.x - a.x, b.z - a.z}, bc{c.x - b.x, c.z - b.z}, ac{c.x - a.x, c.z - a.z};
    const float area2 = std::fabs(ab.x * bc.y - ab.y * bc.x);
    if (area2 < 1e-3f) continue;
    const float radius = glm::length(ab) * glm::length(bc) * glm::length(ac) / (2.f * area2);
    const float vBend = std::max(style.minBendSpeed, std::sqrt(style.lateralAccel * radius));
    // Braking starts a little early: the pedals answer with a lag.
    const float d = std::max(0.f, arc_[j] - along - style.brakingMargin);
    allowed = std::min(allowed, std::sqrt(vBend * vBend + 2.f * style.brakingDecel * d));
  }
  return allowed;
}

float RouteFollower::plannedSpeed(float along, std::optional<float> stopAt, const DrivingStyle& style) const {
  if (empty()) return 0.f;
  const float d = (stopAt ? *stopAt : arc_.back()) - along;
  float vStop = 0.f;
  if (d > 0.3f)
    vStop = std::max(std::min(style.creepSpeed, d), 0.85f * std::sqrt(2.f * style.brakingDecel * d));
  return std::min({style.cruiseSpeed, bendSpeedAt(along, style), vStop});
}

DriveAxes RouteFollower::drive(const BusPose& bus, std::optional<float> stopAt, const DrivingStyle& style) const {
  DriveAxes out;
  if (empty()) return out;
  const float look = style.lookaheadBase + style.lookaheadPerSpeed * std::max(0.f, bus.speed);
  out.horizontal = pursuitAxis(bus, pointAhead(look), 0.5f);
  out.targetSpeed = plannedSpeed(along_, stopAt, style);
  out.vertical = paceAxis(bus.speed, out.targetSpeed);
  return out;
}

float pursuitAxis(const BusPose& bus, const Vec3& target, float steerScale) {
  const engine::Vec2 f = glm::normalize(engine::Vec2(bus.forward.x, bus.forward.z) + engine::Vec2(1e-6f, 0.f));
  const engine::Vec2 right{f.y, -f.x};  // left-handed, +Y up: right of +Z is +X
  const engine::Vec2 rel{target.x - bus.position.x, target.z - bus.position.z};
  const float dx = glm::dot(rel, right), dz = glm::dot(rel, f);
  if (dz <= 0.1f) return dx >= 0.f ? 1.f : -1.f;  // behind: turn fully towards it
  const float ld2 = dx * dx + dz * dz;
  const float wheelRad = std::atan(bus.wheelbase * 2.f * dx / ld2);
  const float input = glm::degrees(wheelRad) / std::max(1.f, bus.maxSteerDeg);
  return std::clamp(input / steerScale, -1.f, 1.f);
}

float paceAxis(float speed, float target) {
  const float err = target - speed;
  if (target <= 0.05f) {
    // Stopping: brake while rolling; a pedal at standstill would reverse.
    return speed > 0.15f ? -std::clamp(0.35f + 0.25f * speed, 0.f, 1.f) : 0.f;
  }
  if (err >= 0.f) return std::clamp(0.2f + 0.4f * err, 0.f, 1.f);
  if (err > -0.3f || speed <= 0.3f) return 0.f;  // coast off small excesses
  return -std::clamp(0.15f + 0.3f * -err, 0.f, 1.f);
}
