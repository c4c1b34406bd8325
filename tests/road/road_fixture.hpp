/*
 * Builds small road networks in a fresh engine scene and reads the PathFinder's route back as
 * plain ids. The helpers share one map from id to waypoint, so a waypoint has to exist before a
 * stop or a line can name it. Route and wrong-way counter live in statics that outlast a scene,
 * which is why set-up clears them.
 */
#pragma once
// Small hand-made road graphs: waypoints under "TrafficSystem", links, stops.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "road/bus_stop.hpp"
#include "road/path_finder.hpp"
#include "road/waypoint.hpp"

struct RoadFixture : ::testing::Test {
  engine::Scene* scene = nullptr;
  engine::SceneObject* traffic = nullptr;
  std::map<int, Waypoint*> byId;

  void SetUp() override {
    engine::Engine::get().reset();
    engine::Engine::get().scenes().setActive(std::make_unique<engine::Scene>("road"));
    scene = engine::Engine::get().activeScene();
    traffic = &scene->createObject("TrafficSystem");
    PathFinder::resetRouteState();
    Waypoint::WRONGWAY_COUNT = 0;
  }
  void TearDown() override {
    PathFinder::resetRouteState();
    engine::Engine::get().reset();
  }

  bool underTraffic = true;  // off for very large graphs: tearing down a huge child list is slow

  Waypoint& wp(int id, engine::Vec3 pos = {0, 0, 0}) {
    auto& o = scene->createObject(Waypoint::nameForId(id), underTraffic ? &traffic->transform() : nullptr);
    o.transform().setPosition(pos);
    Waypoint& w = o.addComponent<Waypoint>();
    byId[id] = &w;
    return w;
  }
  // Throws std::out_of_range for an id that was not created.
  Waypoint& at(int id) { return *byId.at(id); }
  // Waypoints along x, 10 m apart, each linked straight on to the next.
  void chain(std::vector<int> ids) {
    // Waypoints that exist keep their place and their side links; a new one stands at ten times
    // its id, so id 3 is at x = 30.
    for (size_t i = 0; i < ids.size(); ++i)
      if (!byId.count(ids[i])) wp(ids[i], {10.f * static_cast<float>(ids[i]), 0, 0});
    for (size_t i = 0; i + 1 < ids.size(); ++i) at(ids[i]).next = &at(ids[i + 1]);
  }
  BusStop& stop(int id) {
    Waypoint& w = at(id);
    auto& o = scene->createObject("Stop_" + std::to_string(id));
    o.transform().setPosition(w.transform().position() + engine::Vec3(0, 0, 5));
    BusStop& s = o.addComponent<BusStop>();
    // Both links are set by hand, so the stop is usable without running a frame.
    w.busStop = &o;
    w.busStopComponent = &s;
    return s;
  }
  std::vector<engine::Ref<Waypoint>> line(std::vector<int> ids) {
    std::vector<engine::Ref<Waypoint>> out;
    for (int id : ids) out.emplace_back(&at(id));
    return out;
  }
  static int idOf(const Waypoint* w) {
    return std::stoi(w->object().name().substr(std::string(Waypoint::kNamePrefix).size()));
  }
  static std::vector<int> route() {
    std::vector<int> out;
    // An empty slot reads as -1.
    for (auto& r : PathFinder::arrayOfPath) out.push_back(r ? idOf(r.get()) : -1);
    return out;
  }
  std::vector<int> flagged() const {
    std::vector<int> out;
    // The map is walked by id, so the result is ascending whatever the route order.
    for (auto& [id, w] : byId)
      if (w->isInThePath) out.push_back(id);
    return out;
  }
  void frame() { engine::Engine::get().frame(1.0 / 50.0); }
};
