// Route search on the city graph and loading every bus's catalogue, each beside
// its floor: a plain breadth-first pass over the same graph, a plain read of the
// same files.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unordered_set>

#include "app/setup.hpp"
#include "engine/engine.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/scene_file.hpp"
#include "engine/scene_manager.hpp"
#include "missions/bus_roster.hpp"
#include "missions/mission_file.hpp"
#include "road/bus_line_controller.hpp"
#include "road/bus_stop.hpp"
#include "road/path_finder.hpp"
#include "road/waypoint.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The graph shared by the route benchmarks. The pointers don't own anything: they point into the
// active scene, which has to outlive them.
struct City {
  std::vector<Waypoint*> waypoints;
  std::vector<Waypoint*> starts;  // 1,000 off-route waypoints
  Waypoint* target = nullptr;
  bool real = false;
};

// A grid of two-way streets when the built city is missing: every node links
// straight on and turns.
void buildGrid(engine::Scene& scene, City& c) {
  constexpr int n = 110;  // about 12,000 waypoints
  auto& traffic = scene.createObject("TrafficSystem");
  std::vector<Waypoint*> g(n * n);
  for (int i = 0; i < n * n; ++i) {
    // Ids start at 1, so node (x, y) is named for id y * 110 + x + 1.
    auto& o = scene.createObject(Waypoint::nameForId(i + 1), &traffic.transform());
    o.transform().setPosition({static_cast<float>(i % n) * 15.f, 0, static_cast<float>(i / n) * 15.f});
    g[i] = &o.addComponent<Waypoint>();
  }
  // Wraps at the edges, so at(-1, 0) is node (109, 0) and no link is ever null. Adding n first
  // keeps the remainder from going negative.
  auto at = [&](int x, int y) { return g[((y + n) % n) * n + (x + n) % n]; };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Even rows run towards larger x and odd rows towards smaller x, while left and right lead
      // to the neighbouring rows.
      at(x, y)->next = at(x + ((y & 1) ? -1 : 1), y);
      at(x, y)->left = at(x, y + 1);
      at(x, y)->right = at(x, y - 1);
    }
  BusLineController& lines = scene.createObject("Lines").addComponent<BusLineController>();
  // Relies on a new controller already holding at least one line, which is emptied and refilled
  // here.
  BusLine& line = lines.listOfBusLine[0];
  line.listOfWaypoints.clear();
  // The line follows the next links of row 0 for 40 nodes, with five stops at x = 0, 8, 16, 24 and
  // 32.
  for (int x = 0; x < 40; ++x) {
    Waypoint* w = at(x, 0);
    if (x % 8 == 0) {
      auto& s = scene.createObject("Stop");
      s.addComponent<BusStop>();
      w->busStop = &s;
    }
    line.listOfWaypoints.emplace_back(w);
  }
  c.waypoints = g;
}

// Builds the scene and the route on the first call and returns the same object afterwards, so the
// benchmarks that use it share one graph, one target and one set of starts.
City& city() {
  static City c = [] {
    City c;
    auto& e = engine::Engine::get();
    // Done before the scene file is loaded, so that the component types it names are known.
    registerAllComponents(e.registry());
    e.resources().setDataDir(STOPLINE_DATA_DIR);
    e.scenes().setActive(std::make_unique<engine::Scene>("GameScene"));
    engine::Scene& scene = *e.activeScene();
    const fs::path file = fs::path(STOPLINE_DATA_DIR) / "scenes" / "GameScene.json";
    if (fs::exists(file)) {
      engine::loadSceneFile(scene, file.string());
      c.real = true;
      c.waypoints = scene.findComponents<Waypoint>();
    } else {
      buildGrid(scene, c);
    }
    scene.createObject("PathFinder").addComponent<PathFinder>();
    // Must come before the stops are collected, because that step picks waypoints by
    // busStopComponent and not by busStop.
    for (Waypoint* w : c.waypoints)
      if (w->busStop) w->busStopComponent = w->busStop->component<BusStop>();
    // Depart on the longest line: its stops to serve, the route its slice.
    BusLineController* lines = scene.findComponent<BusLineController>(true);
    // Needs at least one line; on equal length the earlier one stays.
    const BusLine* best = &lines->listOfBusLine.front();
    for (const BusLine& l : lines->listOfBusLine)
      if (l.listOfWaypoints.size() > best->listOfWaypoints.size()) best = &l;
    std::vector<Waypoint*> stops;
    for (auto& r : best->listOfWaypoints)
      if (r && r->busStopComponent) stops.push_back(r.get());
    for (Waypoint* s : stops) s->busStopComponent->stopHere = true;
    PathFinder::FillPathWithLinePath(stops.front(), stops.back(), best->listOfWaypoints);
    // The bus departs from the first stop, so it is no longer one to serve, and the second becomes
    // the target. The line must therefore have at least two stops; in the grid the target is node
    // (8, 0).
    stops.front()->busStopComponent->stopHere = false;
    c.target = stops[1];
    PathFinder::nextWaypoint = c.target;
    std::unordered_set<Waypoint*> onLine;
    for (auto& r : best->listOfWaypoints) onLine.insert(r.get());
    // The fixed seed gives the same starts in each run over the same graph, which keeps results
    // comparable.
    std::mt19937 rng(7);
    std::vector<Waypoint*> off;
    for (Waypoint* w : c.waypoints)
      if (!onLine.count(w)) off.push_back(w);
    // Draws with replacement, so a start can occur twice. The modulo needs at least one waypoint
    // off the line.
    for (int i = 0; i < 1000; ++i) c.starts.push_back(off[rng() % off.size()]);
    return c;
  }();
  return c;
}

// Takes the samples by value because sorting reorders them. The list must not be empty; 1,000
// samples give element 500 as the median.
void report(benchmark::State& state, std::vector<double> us) {
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["worst_us"] = us.back();
  state.counters["real_city"] = city().real ? 1 : 0;
  state.counters["waypoints"] = static_cast<double>(city().waypoints.size());
}

// Times each search on its own. The list is cleared in every iteration, so the reported median and
// worst case come from the last round of 1,000 starts.
void BM_FindFromOffRouteWaypoints(benchmark::State& state) {
  City& c = city();
  std::vector<double> us;
  for (auto _ : state) {
    us.clear();
    for (Waypoint* s : c.starts) {
      const auto t0 = Clock::now();
      PathFinder::Find(s, nullptr);
      us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    benchmark::DoNotOptimize(PathFinder::arrayOfPath.size());
  }
  report(state, us);
}
BENCHMARK(BM_FindFromOffRouteWaypoints)->Unit(benchmark::kMillisecond);

// Floor: a breadth-first pass from the same starts to the same target over the
// same links, as index arrays with a visit stamp (no marks, no route list).
void BM_FloorBreadthFirst(benchmark::State& state) {
  City& c = city();
  // Turns pointers into indices before timing, so that the search itself walks flat arrays.
  std::unordered_map<const Waypoint*, int> index;
  for (size_t i = 0; i < c.waypoints.size(); ++i) index[c.waypoints[i]] = static_cast<int>(i);
  std::vector<std::array<int, 3>> links(c.waypoints.size());
  for (size_t i = 0; i < c.waypoints.size(); ++i) {
    const Waypoint* w = c.waypoints[i];
    int k = 0;
    for (const Waypoint* n : {w->next.get(), w->left.get(), w->right.get()}) {
      auto it = n ? index.find(n) : index.end();
      // A link that is null or leads outside the waypoint list becomes -1, which the search skips.
      links[i][k++] = it == index.end() ? -1 : it->second;
    }
  }
  const int target = index.at(c.target);
  // Holds the number of the last pass that reached each node. As pass is raised before its first
  // use, 0 means not reached, and nothing has to be cleared between searches.
  std::vector<uint32_t> stamp(c.waypoints.size(), 0);
  // One slot per waypoint is enough, because a node is stamped when queued and can't enter twice
  // in a pass.
  std::vector<int> queue(c.waypoints.size());
  uint32_t pass = 0;
  std::vector<double> us;
  size_t visited = 0;
  for (auto _ : state) {
    us.clear();
    for (Waypoint* s : c.starts) {
      const auto t0 = Clock::now();
      ++pass;
      size_t head = 0, tail = 0;
      queue[tail++] = index.at(s);
      stamp[queue[0]] = pass;
      while (head < tail) {
        const int w = queue[head++];
        // Stops when the target is taken from the queue, not when it is first seen, so head counts
        // it too: a start equal to the target gives 1.
        if (w == target) break;
        for (int n : links[w])
          if (n >= 0 && stamp[n] != pass) {
            stamp[n] = pass;
            queue[tail++] = n;
          }
      }
      visited += head;
      us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    benchmark::DoNotOptimize(visited);
  }
  report(state, us);
}
BENCHMARK(BM_FloorBreadthFirst)->Unit(benchmark::kMillisecond);

const fs::path kMissions = fs::path(STOPLINE_SOURCE_DIR) / "Assets" / "Resources" / "Missions";

// Reads and parses the catalogue of each bus in the roster. It leaves the data directory changed;
// city() sets its own before loading anything.
void BM_LoadEveryCatalogue(benchmark::State& state) {
  auto& res = engine::Engine::get().resources();
  const fs::path data = kMissions.parent_path();  // Resources/ holds Missions/
  size_t missions = 0;
  for (auto _ : state) {
    res.setDataDir(data.string());  // drops the cache: every file is read again
    // Reset in each iteration so the counter reports one pass over the roster; a catalogue that
    // can't be read counts as 0.
    missions = 0;
    for (const BusRosterEntry& b : busRoster()) {
      auto c = readMissionCatalogue(vehiclePrefabName(b.bus), b.vehicleName, b.vehicleDifficulty,
                                    [&](const std::string& p) { return res.text(p); });
      missions += c ? c->size() : 0;
    }
  }
  state.counters["missions"] = static_cast<double>(missions);
}
BENCHMARK(BM_LoadEveryCatalogue)->Unit(benchmark::kMillisecond);

// Reads the files as raw bytes without the resource cache or any parsing. The file count follows
// from the difficulty: a value of 2 means 0.txt to 29.txt.
void BM_FloorReadTheSameFiles(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const BusRosterEntry& b : busRoster())
      for (int n = 0; n < static_cast<int>(b.vehicleDifficulty) * 10 + 10; ++n) {
        // A file that can't be opened adds 0 bytes and doesn't stop the loop, so the bytes counter
        // shows whether data was really read.
        std::ifstream in(kMissions / vehiclePrefabName(b.bus) / (std::to_string(n) + ".txt"), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        bytes += ss.str().size();
      }
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FloorReadTheSameFiles)->Unit(benchmark::kMillisecond);

}  // namespace
