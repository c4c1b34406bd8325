#pragma once
#include <string>

// Text helpers of the garage menu.

// `s` without surrounding white space.
std::string trimmed(const std::string& s);
// Every occurrence of `from` in `s` replaced by `to`, left to right; inserted text
// is not searched again.
std::string replacedAll(std::string s, const std::string& from, const std::string& to);
// A stop name as a travel-planner card shows it: trimmed, broken after every
// "W", "E", "Ave." and "St.", and at every "_" (case-sensitive, in that order).
std::string travelPlannerStopName(const std::string& busStopName);
