// A whole mission played headless by the autopilot, in the game's own process:
// game seconds per wall second with the forty AI cars, and without them
// (--no-traffic) in the same run. The goal (150× real time with traffic) is
// reported beside them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The numbers count only when error is empty: a failed run returns with the defaults.
struct Mission {
  double sim = 0, wall = 0;
  // -1 means never parsed, so it can't pass for a run with zero contacts.
  int redLights = -1, contacts = -1;
  std::string error;
};

Mission play(const std::string& bus, bool traffic) {
  Mission m;
  const fs::path data = STOPLINE_DATA_DIR;
  const fs::path game = data.parent_path() / "bin" / "stopline";
  // The process id keeps benches running side by side off each other's file. Both runs in this
  // process share the name, so it is removed before and after, and neither starts from the other's
  // settings.
  const fs::path settings = fs::temp_directory_path() / ("stopline_bench_mission_" + std::to_string(::getpid()) + ".json");
  fs::remove(settings);
  // stderr joins stdout, so a start-up failure shows up in the error text.
  const std::string cmd = "'" + game.string() + "' --headless --autopilot --bus " + bus +
                          " --mission 1 --quit-after 1500 --data-dir '" + data.string() + "' --settings '" +
                          settings.string() + "'" + (traffic ? "" : " --no-traffic") + " 2>&1";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) {
    m.error = "cannot start " + game.string();
    return m;
  }
  std::string out;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  ::pclose(p);
  fs::remove(settings);
  std::smatch r;
  // The dot doesn't match a newline, so all the fields must stand in this order on one RESULT
  // line.
  static const std::regex line(
      "RESULT .* status=complete .*sim_s=([0-9.]+) wall_s=([0-9.]+).* red_lights_run=([0-9]+) car_contacts=([0-9]+)");
  if (!std::regex_search(out, r, line)) {
    // Keeps the last 600 characters: output of 1000 is cut from 400, shorter output is kept whole.
    m.error = "no completed mission in: " + out.substr(out.size() > 600 ? out.size() - 600 : 0);
    return m;
  }
  m.sim = std::stod(r[1]);
  m.wall = std::stod(r[2]);
  m.redLights = std::stoi(r[3]);
  m.contacts = std::stoi(r[4]);
  return m;
}

void BM_HeadlessMission(benchmark::State& state, const char* bus) {
  Mission with, without;
  for (auto _ : state) {
    with = play(bus, true);
    without = play(bus, false);
    // Either run failing ends here, before the counters, so defaults are never reported as
    // results.
    if (!with.error.empty() || !without.error.empty()) {
      state.SkipWithError((with.error + without.error).c_str());
      return;
    }
  }
  // 900 simulated seconds in 6 wall seconds give 150. The 1 ms floor avoids dividing by a wall
  // time printed as 0.
  state.counters["traffic_x_real_time"] = with.sim / std::max(with.wall, 1e-3);
  state.counters["no_traffic_x_real_time"] = without.sim / std::max(without.wall, 1e-3);
  state.counters["goal_x_real_time"] = 150.0;
  state.counters["traffic_sim_s"] = with.sim;
  state.counters["no_traffic_sim_s"] = without.sim;
  state.counters["red_lights_run"] = with.redLights;
  state.counters["car_contacts"] = with.contacts;
}

}  // namespace

BENCHMARK_CAPTURE(BM_HeadlessMission, NewYork, "URBAN_NEW_YORK_BUS")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_HeadlessMission, Articulated, "ARTICULATED_MOTOR_BUS")->Iterations(1)->Unit(benchmark::kSecond);
