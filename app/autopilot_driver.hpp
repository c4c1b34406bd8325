#pragma once
// The autopilot's hands and feet: follows a polyline of route points by pure
// pursuit and paces the bus for bends and for the stop it heads for. Knows only
// geometry and the bus's pose and speed; turns them into the two driving axes.
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/math.hpp"

struct BusPose {
  engine::Vec3 position{0.f};  // reference point: the rear axle, on the ground
  engine::Vec3 forward{0.f, 0.f, 1.f};
  float speed = 0.f;           // signed forward speed, m/s
  float wheelbase = 6.f;       // m
  float maxSteerDeg = 30.f;    // wheel angle at full steer input
};

struct DriveAxes {
  float horizontal = 0.f;   // "Horizontal", positive steers right
  float vertical = 0.f;     // "Vertical", positive drives, negative brakes
  float targetSpeed = 0.f;  // m/s, for progress lines and tests
};

struct DrivingStyle {
  float cruiseSpeed = 13.f;     // m/s on straight road
  float lateralAccel = 1.5f;    // m/s² allowed in bends
  float minBendSpeed = 2.5f;    // m/s, however tight the bend
  float brakingMargin = 5.f;    // m: slowing for a bend starts this much early
  float brakingDecel = 1.6f;    // m/s² planned when slowing for a bend or a stop
  float creepSpeed = 1.2f;      // m/s for the last metres before a stop
  float lookaheadBase = 5.f;    // m
  float lookaheadPerSpeed = 0.6f;  // extra m per m/s
  float bendHorizon = 90.f;     // m of route looked at for bends
};

class RouteFollower {
 public:
  // A new route; progress starts at the point nearest to `from`.
  void setRoute(std::vector<engine::Vec3> points, const engine::Vec3& from);
  bool empty() const { return points_.size() < 2; }
  const std::vector<engine::Vec3>& points() const { return points_; }

  // Moves the progress to the bus's projection on the route. It only moves
  // forward, within a window, so a route that passes the same place twice
  // (a loop, a lane back) is followed in order.
  void advance(const engine::Vec3& position);
  // Segment index and the arc length of the projection from the route's start.
  size_t segment() const { return seg_; }
  float progress() const { return along_; }
  // Arc length from the route's start to point `index`.
  float arcLength(size_t index) const;
  // The route point `distance` metres after the projection (clamped to the end).
  engine::Vec3 pointAhead(float distance) const;
  // Distance from the projection to the route's end.
  float remaining() const;

  // Steering and pace: `stopAt` is the arc length where the bus is to stand
  // (empty: drive on to the route's end and stop there).
  DriveAxes drive(const BusPose& bus, std::optional<float> stopAt, const DrivingStyle& style) const;
  // The speed allowed at the projection for the bends ahead.
  float bendSpeed(const DrivingStyle& style) const { return bendSpeedAt(along_, style); }
  // The same with the projection at arc length `along`.
  float bendSpeedAt(float along, const DrivingStyle& style) const;
  // The speed `drive` aims for with the projection at arc length `along`: the
  // bends ahead and the stop at `stopAt` (empty: the route's end).
  float plannedSpeed(float along, std::optional<float> stopAt, const DrivingStyle& style) const;
  // The route point at arc length `s`, searching from segment `from`.
  engine::Vec3 pointAtArc(float s, size_t from = 0) const;

 private:
  std::vector<engine::Vec3> points_;
  std::vector<float> arc_;  // arc length at each point
  size_t seg_ = 0;
  float along_ = 0.f;
};

// Steering axis for a pursuit point, from the bus's pose: the wheel angle that
// puts the rear axle on the arc through the point, as a share of the axis range.
// `steerScale`: steer input per unit of axis (the driver input halves the axis).
float pursuitAxis(const BusPose& bus, const engine::Vec3& target, float steerScale);
// Pedal axis that brings `speed` to `target`: throttle below, brake above, and
// never a reverse command when the bus is already stopped.
float paceAxis(float speed, float target);
