#pragma once
// One bus line: an ordered list of waypoints held by the scene's BusLineController.
#include <vector>

#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"

class Waypoint;

enum class LineDifficulty : int { easy = 0, medium = 1, hard = 2 };
enum class LineType : int { municipal = 0, inter_municipal = 1 };

struct BusLine {
  bool drawLine = true;                        // the overlay draws it and recomputes its metrics
  engine::Color color{1.f, 1.f, 1.f, 1.f};     // overlay colour
  int busStopCount = 0;                        // computed by the metrics pass, stored with the scene
  float lineLengthKM = 0.f;                    // computed by the metrics pass, stored with the scene
  LineDifficulty lineDifficulty = LineDifficulty::easy;
  LineType lineType = LineType::municipal;     // the generator only pairs a bus with lines of its type
  // The course in driving order. A new line holds one empty slot.
  std::vector<engine::Ref<Waypoint>> listOfWaypoints = std::vector<engine::Ref<Waypoint>>(1);
};

// Line metrics as the bus-line overlay defines them: the length is the sum of the
// straight segments between consecutive set slots (1 world unit = 1 m), and the
// stop count covers every element whose waypoint carries a stop object except the
// last one. Content builders call this when they author a line.
void computeBusLineMetrics(BusLine& line);

template <>
struct engine::Codec<BusLine> : engine::RecordCodec<BusLine> {
  static void fields(engine::RecordFields<BusLine>& f);
};
