/*
 * Joins streamable arguments into one string and hands it to logMessage with its level.
 */
#pragma once
#include <cstddef>
#include <sstream>
#include <string>

namespace engine {

// The numeric order matters, since levels are compared with < and <=.
enum class LogLevel { debug = 0, info = 1, warning = 2, error = 3 };

void setLogLevel(LogLevel level);
LogLevel logLevel();
void logMessage(LogLevel level, const std::string& text);
// Error-level lines logged since the process started (runs and tests check it).
size_t errorCount();

namespace detail {
template <class... A>
std::string concat(const A&... a) {
  std::ostringstream s;
  (s << ... << a);
  return s.str();
}
}  // namespace detail

template <class... A> void logDebug(const A&... a) {
  // Tested before concat, so a suppressed line builds no string.
  if (logLevel() <= LogLevel::debug) logMessage(LogLevel::debug, detail::concat(a...));
}
template <class... A> void logInfo(const A&... a) {
  if (logLevel() <= LogLevel::info) logMessage(LogLevel::info, detail::concat(a...));
}
template <class... A> void logWarning(const A&... a) {
  // With no early test here, the string is built even when logMessage then drops it.
  logMessage(LogLevel::warning, detail::concat(a...));
}
template <class... A> void logError(const A&... a) {
  logMessage(LogLevel::error, detail::concat(a...));
}

}  // namespace engine
