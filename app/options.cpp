/*
 * Turns the command line into an AppOptions and holds the help text. parseOptions walks argv once
 * from left to right and writes results straight into the caller's struct. The first bad flag ends
 * the walk with a message in error, so after a false return the struct may be partly filled. A
 * rule that spans several flags is checked after the walk, so their order doesn't matter.
 */
#include "app/options.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {
// A finite number of seconds: "inf" or "1e999" would never end the run.
bool toDouble(const std::string& s, double& v) {
  // strtod leaves end at the first character it could not read: "5s" is refused because end points
  // at the s, while "2.5" ends at the terminator. Empty text needs its own test, since there end
  // points at the terminator too.
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && std::isfinite(v) && v >= 0;
}
bool toInt(const std::string& s, int& v) {
  // from_chars skips no blanks and takes no plus sign. The pointer check refuses "12a", and a
  // number too large for int comes back as an error instead of wrapping.
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

std::string usageText() {
  // The 1280x720 below is written by hand, so it has to change together with the defaults in
  // AppOptions.
  return "usage: stopline [flags]\n"
         "  --headless             no window, no audio device\n"
         "  --quit-after SECONDS   quit after this much game time\n"
         "  --data-dir DIR         the game's data folder (default: next to the executable)\n"
         "  --settings FILE        the settings file (default: the per-user data folder)\n"
         "  --scene NAME           start in this scene\n"
         "  --size WxH             window size (default 1280x720)\n"
         "  --screenshot FILE      write a PNG of the last frame at --quit-after\n"
         "  --timings              print start-up and frame-time figures at exit\n"
         "  --audio-capture FILE   with --headless: write what the game sounds like as a WAV file\n"
         "  --gles                 draw on an OpenGL ES 3.0 context (as in the browser)\n"
         "  --autopilot            let the scripted driver play\n"
         "  --bus NAME             the bus the autopilot picks\n"
         "  --mission N            the mission the autopilot plays (1-based)\n"
         "  --missions K           play K missions in a row\n"
         "  --all-missions         play every mission of every bus\n"
         "  --autopilot-sea        the autopilot departs and drives into the sea\n"
         "  --autopilot-keys       the autopilot plays with the keys only, as a keyboard player\n"
         "  --no-traffic           no AI cars on the roads\n"
         "  --autopilot-loop       the autopilot starts over at the first mission after the last\n"
         "  --help                 this text\n";
}

bool parseOptions(int argc, char** argv, AppOptions& o, std::string& error) {
  // Takes i by reference, so reading a value also moves the loop past it and the value is not
  // parsed as a flag. A single leading dash passes: "-5" gets through here and is refused by the
  // number checks.
  auto need = [&](int& i, const std::string& flag, std::string& val) {
    if (i + 1 >= argc) {
      error = flag + " needs a value";
      return false;
    }
    val = argv[++i];
    // "--data-dir --settings x" means a value was forgotten, not a folder named "--settings".
    if (val.rfind("--", 0) == 0) {
      error = flag + " needs a value, not the flag '" + val + "'";
      return false;
    }
    if (val.empty()) {
      error = flag + " needs a value, not an empty one";
      return false;
    }
    return true;
  };
  std::string pilotFlag;  // the first flag that only the autopilot reads
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--bus" || a == "--mission" || a == "--missions") && pilotFlag.empty()) pilotFlag = a;
    std::string v;
    // Help sets a field like the others, so a bad flag after it still fails the parse. The
    // autopilot variants below switch the autopilot on themselves.
    if (a == "--headless") o.headless = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--timings") o.timings = true;
    else if (a == "--gles") o.gles = true;
    else if (a == "--no-traffic") o.noTraffic = true;
    else if (a == "--autopilot") o.autopilot = true;
    else if (a == "--all-missions") { o.allMissions = true; o.autopilot = true; }
    else if (a == "--autopilot-sea") { o.driveIntoSea = true; o.autopilot = true; }
    else if (a == "--autopilot-keys") { o.keysOnly = true; o.autopilot = true; }
    else if (a == "--autopilot-loop") { o.autopilotLoop = true; o.autopilot = true; }
    else if (a == "--quit-after") {
      double d;
      if (!need(i, a, v)) return false;
      if (!toDouble(v, d)) { error = "--quit-after needs a number of seconds, not '" + v + "'"; return false; }
      o.quitAfter = d;
    } else if (a == "--data-dir") {
      if (!need(i, a, o.dataDir)) return false;
    } else if (a == "--settings") {
      if (!need(i, a, o.settingsFile)) return false;
    } else if (a == "--scene") {
      if (!need(i, a, o.scene)) return false;
    } else if (a == "--screenshot") {
      if (!need(i, a, o.screenshot)) return false;
    } else if (a == "--audio-capture") {
      if (!need(i, a, o.audioCapture)) return false;
    } else if (a == "--bus") {
      if (!need(i, a, o.bus)) return false;
    } else if (a == "--mission" || a == "--missions") {
      int n;
      if (!need(i, a, v)) return false;
      // Zero is refused although AppOptions uses mission 0 for "the selected one"; that is asked
      // for by leaving the flag out.
      if (!toInt(v, n) || n < 1) { error = a + " needs a positive whole number, not '" + v + "'"; return false; }
      (a == "--mission" ? o.mission : o.missions) = n;
    } else if (a == "--size") {
      if (!need(i, a, v)) return false;
      auto x = v.find('x');
      int w, h;
      // For "1280x720" x is 4, giving "1280" and "720". A second x lands in the height part, which
      // toInt refuses. The order matters: w and h start uninitialised and are compared after both
      // conversions have succeeded.
      if (x == std::string::npos || !toInt(v.substr(0, x), w) || !toInt(v.substr(x + 1), h) || w < 64 || h < 64) {
        error = "--size needs WIDTHxHEIGHT, such as 1280x720, not '" + v + "'";
        return false;
      }
      o.width = w;
      o.height = h;
    } else {
      error = "unknown flag '" + a + "'";
      return false;
    }
  }
  // Waits until all flags are read, so "--bus A --autopilot" and "--autopilot --bus A" both pass.
  if (!o.autopilot && !pilotFlag.empty()) {
    error = pilotFlag + " chooses what the autopilot plays: add --autopilot";
    return false;
  }
  return true;
}
