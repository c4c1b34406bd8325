#pragma once
#include <optional>
#include <string>
#include <vector>

// Command-line options of the game.
struct AppOptions {
  bool headless = false;
  bool help = false;
  std::optional<double> quitAfter;  // game seconds
  std::string dataDir;
  std::string settingsFile;
  std::string scene;
  int width = 1280;
  int height = 720;
  std::string screenshot;
  std::string audioCapture;  // WAV of the mixer's output, headless runs only
  bool timings = false;
  bool gles = false;  // an OpenGL ES 3.0 context, as the browser and phones have
  // Autopilot.
  bool autopilot = false;
  bool allMissions = false;
  std::string bus;
  int mission = 0;   // 1-based; 0 = the selected one
  int missions = 1;  // how many in a row
  bool driveIntoSea = false;
  bool noTraffic = false;  // the AI cars stay off the roads (for comparisons)  // the autopilot drives off the quay (the failure path)
  bool keysOnly = false;      // the autopilot plays with the keys as a keyboard player does
  bool autopilotLoop = false;  // after the last mission, from the first again (soak runs)
};

// Parses argv. On a bad flag returns false with `error` set.
bool parseOptions(int argc, char** argv, AppOptions& out, std::string& error);
std::string usageText();
