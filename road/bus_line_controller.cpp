/*
 * Refreshes metrics in place, by reference, for the lines marked drawLine.
 */
#include "road/bus_line_controller.hpp"

void BusLineController::updateLineMetrics() {
  for (BusLine& line : listOfBusLine)
    if (line.drawLine) computeBusLineMetrics(line);
}
