/*
 * Projects a position onto a route with height ignored, then measures along the route from there.
 * lastPassedOnRoute yields the RouteSpot that distanceAlongRoute takes; its index refers to the
 * route's slots, so both calls need the same unchanged route.
 */
#include "road/route_progress.hpp"

#include <limits>

#include "engine/scene_object.hpp"
#include "road/waypoint.hpp"

namespace {
engine::Vec3 level(engine::Vec3 v) {
  v.y = 0.f;
  return v;
}
}  // namespace

std::optional<RouteSpot> lastPassedOnRoute(const std::vector<engine::Ref<Waypoint>>& route, const engine::Vec3& at,
                                           size_t from) {
  std::optional<RouteSpot> best;
  float bestDist = std::numeric_limits<float>::max();
  const engine::Vec3 p = level(at);
  for (size_t i = from; i + 1 < route.size(); ++i) {
    if (!route[i] || !route[i + 1]) continue;
    const engine::Vec3 a = route[i]->transform().position(), b = route[i + 1]->transform().position();
    const engine::Vec3 ab = level(b - a);
    const float len2 = glm::dot(ab, ab);
    // Two waypoints at one place on the level give no direction, and dividing by len2 would fail.
    if (len2 < 1e-6f) continue;
    // For a segment from x = 0 to x = 10 and a position at x = 4, z = 3, u is 0.4 and d is 3.
    const float u = std::clamp(glm::dot(p - level(a), ab) / len2, 0.f, 1.f);
    const float d = glm::length(p - (level(a) + ab * u));
    if (d < bestDist) {
      bestDist = d;
      best = RouteSpot{i, a, ab / std::sqrt(len2), d};
    }
  }
  return best;
}

std::optional<float> distanceAlongRoute(const std::vector<engine::Ref<Waypoint>>& route, const RouteSpot& spot,
                                        const engine::Vec3& at, const Waypoint* target) {
  if (!target || spot.index + 1 >= route.size()) return std::nullopt;
  // From the projection to the segment's end, then whole segments.
  const engine::Vec3 b = route[spot.index + 1] ? route[spot.index + 1]->transform().position() : spot.point;
  const float segLen = glm::length(level(b - spot.point));
  const float done = std::clamp(glm::dot(level(at - spot.point), spot.heading), 0.f, segLen);
  // With waypoints at x = 0, 10 and 25 and the position at x = 4 on the first segment, the results
  // are -4, 6 and 21.
  if (route[spot.index].get() == target) return -done;  // just past it
  float d = segLen - done;
  for (size_t i = spot.index + 1; i < route.size(); ++i) {
    if (route[i].get() == target) return d;
    // A pair with an empty slot adds no length.
    if (i + 1 < route.size() && route[i] && route[i + 1])
      d += glm::length(level(route[i + 1]->transform().position() - route[i]->transform().position()));
  }
  return std::nullopt;
}
