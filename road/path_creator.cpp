/*
 * Defines the process-wide debigMode flag, true until a waypoint starts.
 */
#include "road/path_creator.hpp"

bool PathCreator::debigMode = true;
