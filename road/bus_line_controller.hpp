#pragma once
#include <vector>

#include "engine/component.hpp"
#include "road/bus_line.hpp"

// The scene's bus lines; a line's position in the list is its bus-line index.
class BusLineController : public engine::Component {
 public:
  std::vector<BusLine> listOfBusLine = std::vector<BusLine>(1);

  // Recomputes busStopCount and lineLengthKM of every line whose drawLine is set;
  // the others keep their stored metrics.
  void updateLineMetrics();
};
