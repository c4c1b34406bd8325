/*
 * Trims, replaces and breaks up text for the menu, returning new strings and leaving the caller's
 * untouched.
 */
#include "ui/text_util.hpp"

std::string trimmed(const std::string& s) {
  const char* ws = " \t\n\r\f\v";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

std::string replacedAll(std::string s, const std::string& from, const std::string& to) {
  // An empty search text matches at every position, so the loop below would never end.
  if (from.empty()) return s;
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

std::string travelPlannerStopName(const std::string& busStopName) {
  std::string s = trimmed(busStopName);
  s = replacedAll(s, "W", "W\n");
  s = replacedAll(s, "E", "E\n");
  s = replacedAll(s, "Ave.", "Ave.\n");
  s = replacedAll(s, "St.", "St.\n");
  // Breaks add up: "Park Ave._12" becomes "Park Ave.", an empty line and "12".
  s = replacedAll(s, "_", "\n");
  return s;
}
