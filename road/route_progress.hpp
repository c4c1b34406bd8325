#pragma once
// Where a position stands along the current route: the waypoint it last passed,
// the way on from there, and how far it still is to a waypoint further on.
#include <optional>
#include <vector>

#include "engine/math.hpp"
#include "engine/ref.hpp"

class Waypoint;

struct RouteSpot {
  size_t index = 0;          // route index of the waypoint last passed
  engine::Vec3 point{0.f};   // that waypoint's position
  engine::Vec3 heading{0.f, 0.f, 1.f};  // level direction on to the next waypoint
  float offRoute = 0.f;      // distance from the position to the route's segment there
};

// The segment nearest to `at` (ties: the earlier one); empty for a route of
// fewer than two waypoints. With `from` set, only segments at or after it count.
std::optional<RouteSpot> lastPassedOnRoute(const std::vector<engine::Ref<Waypoint>>& route,
                                           const engine::Vec3& at, size_t from = 0);

// Distance along the route from `at` (projected on segment `spot.index`) to the
// first appearance of `target` after it, negative when `at` is just past it;
// empty when the route does not reach it.
std::optional<float> distanceAlongRoute(const std::vector<engine::Ref<Waypoint>>& route, const RouteSpot& spot,
                                        const engine::Vec3& at, const Waypoint* target);
