#pragma once
// Every mission of every bus: one child process of this executable per bus, each
// headless with a fresh settings file, several at a time; their progress lines
// are passed on as they come and their RESULT lines printed in bus order at the end.
#include <string>
#include <vector>

#include "app/options.hpp"

// Runs the children and returns the exit code (0 all complete, 1 one failed or
// was never reached, 3 a time-out).
int runAllMissions(const AppOptions& opt, const std::string& executable, const std::string& dataDir);

// The arguments of the child process for one bus (without the program name).
std::vector<std::string> allMissionsChildArgs(const AppOptions& opt, const std::string& bus,
                                              const std::string& settingsFile, const std::string& dataDir);
