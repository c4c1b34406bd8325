/*
 * Derives a line's stop count and length from its waypoint list and names the line's fields for
 * the registry codec.
 */
#include "road/bus_line.hpp"

#include "engine/scene_object.hpp"
#include "engine/transform.hpp"
#include "road/waypoint.hpp"

void computeBusLineMetrics(BusLine& line) {
  line.busStopCount = 0;
  line.lineLengthKM = 0.f;
  const auto& list = line.listOfWaypoints;
  // Waypoints at 0, 300 and 700 m on a straight road give 0.3 + 0.4 = 0.7 km. An empty slot drops
  // both segments touching it. Writing j + 1 < size() avoids the unsigned wrap of size() - 1 on an
  // empty list.
  for (size_t j = 0; j + 1 < list.size(); ++j) {
    Waypoint* a = list[j].get();
    Waypoint* b = list[j + 1].get();
    if (a && b)
      line.lineLengthKM += glm::distance(a->transform().position(), b->transform().position()) / 1000.f;
    if (a && a->busStop) line.busStopCount += 1;
  }
}

void engine::Codec<BusLine>::fields(engine::RecordFields<BusLine>& f) {
  f.field("drawLine", &BusLine::drawLine)
      .field("color", &BusLine::color)
      .field("busStopCount", &BusLine::busStopCount)
      .field("lineLengthKM", &BusLine::lineLengthKM)
      .field("lineDifficulty", &BusLine::lineDifficulty)
      .field("lineType", &BusLine::lineType)
      .field("listOfWaypoints", &BusLine::listOfWaypoints);
}
