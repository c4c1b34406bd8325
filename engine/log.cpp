/*
 * Filters log lines by level and writes them to stderr under a mutex, so lines from two threads do
 * not mix. The level and the error count are atomics, read without that mutex.
 */
#include "engine/log.hpp"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {
std::atomic<int> gLevel{static_cast<int>(LogLevel::info)};
std::atomic<size_t> gErrors{0};
std::mutex gMutex;  // background loaders log too
const char* label(LogLevel l) {
  switch (l) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::warning: return "warning";
    case LogLevel::error: return "error";
  }
  return "?";
}
}  // namespace

void setLogLevel(LogLevel level) { gLevel = static_cast<int>(level); }
LogLevel logLevel() { return static_cast<LogLevel>(gLevel.load()); }

size_t errorCount() { return gErrors.load(); }

void logMessage(LogLevel level, const std::string& text) {
  // Counted before the level test, so the total does not depend on the threshold.
  if (level == LogLevel::error) ++gErrors;
  if (static_cast<int>(level) < gLevel.load()) return;
  std::lock_guard<std::mutex> lock(gMutex);
  std::fprintf(stderr, "[%s] %s\n", label(level), text.c_str());
}

}  // namespace engine
