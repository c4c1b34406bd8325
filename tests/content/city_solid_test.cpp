// The solid city: a bus driven at a building stops against it, and the hills
// round the land hold a bus driven flat out at them.
#include <gtest/gtest.h>

#include <cmath>

#include "content/city_edge.hpp"
#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "vehicle/bus_builder.hpp"
#include "vehicle/bus_physics_controller.hpp"

using namespace engine;
using content::CityEdge;
using content::MapFrame;

namespace {

// The engine is a shared singleton, so it is reset before and after each test. The scene manager
// owns the scene, and the pointer here only borrows it until the reset.
struct SolidCity : ::testing::Test {
  Scene* scene = nullptr;
  void SetUp() override {
    Engine::get().reset();
    Engine::get().scenes().setActive(std::make_unique<Scene>("solid"));
    scene = Engine::get().activeScene();
    scene->createObject("Ground").addComponent<PlaneCollider>();
  }
  void TearDown() override { Engine::get().reset(); }

  // Full throttle straight on for `seconds`; returns the bus.
  vehicle::BusPhysicsController& driveAt(Vec3 from, float yaw, float seconds) {
    // Each call builds another bus in the same scene, so a caller that drives several must destroy
    // the previous one.
    SceneObject& o = vehicle::buildBus(*scene, "BUS", vehicle::VehicleTuning::cityBus(), from, yaw, false);
    auto& c = *o.component<vehicle::BusPhysicsController>();
    for (int i = 0; i < int(seconds / GameClock::kFixedStep); ++i) {
      // Set again before each frame, so the pedal is held down for the whole run.
      c.throttleInput = 1.f;
      Engine::get().frame(GameClock::kFixedStep);
    }
    return c;
  }
  // A positive margin shrinks the footprint and a negative one grows it: -3 also counts points up
  // to 3 m outside the walls.
  static bool inside(const content::Building& b, Vec3 p, float margin) {
    // With yaw 90, a point 5 m east of the centre has d = (5, 0) and becomes local (0, 5), on the
    // building's own Z axis.
    const float a = glm::radians(b.yaw);
    const Vec2 d{p.x - b.centre.x, p.z - b.centre.y};
    // Into the building's own axes (yaw turns +Z towards +X).
    const Vec2 local{d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a)};
    return std::fabs(local.x) < b.half.x - margin && std::fabs(local.y) < b.half.y - margin;
  }
};

TEST_F(SolidCity, ABusDrivenAtABuildingStopsAgainstIt) {
  const content::CityLayout city = content::buildCityLayout();
  ASSERT_GT(city.buildings.size(), 100u);
  content::solidCity(*scene, city);
  // A building with open ground for a run-up west of it.
  const content::Building* target = nullptr;
  Vec3 start{0.f};
  for (const content::Building& b : city.buildings) {
    // The start point takes half.x as the distance to the west face, which holds only for a
    // building that is not turned.
    if (std::fabs(b.yaw) > 0.1f) continue;
    start = {b.centre.x - b.half.x - 30.f, 0.3f, b.centre.y};
    bool clear = true;
    // Samples the 30 m run every 2 m on three parallel lines, each with 3 m of clearance, to leave
    // room for the width of the bus. The target is skipped because the run ends at its wall.
    for (const content::Building& o : city.buildings)
      for (float s = 0.f; s <= 30.f && clear; s += 2.f)
        if (&o != &b && (inside(o, start + Vec3(s, 0, 0), -3.f) || inside(o, start + Vec3(s, 0, 2.f), -3.f) ||
                         inside(o, start + Vec3(s, 0, -2.f), -3.f)))
          clear = false;
    if (clear) {
      target = &b;
      break;
    }
  }
  ASSERT_NE(target, nullptr);
  // Yaw 90 faces +X, straight at the west wall.
  auto& bus = driveAt(start, 90.f, 10.f);
  const Vec3 p = bus.transform().position();
  const float front = p.x + 6.f;  // the body reaches about 6 m ahead of its centre
  // Without this check a bus that never moved would pass the two below. The wall is 30 m from the
  // start and the nose 6 m ahead of the centre, so contact comes after about 24 m.
  EXPECT_GT(p.x - start.x, 10.f) << "the bus never got going";
  EXPECT_LT(front, target->centre.x - target->half.x + 1.f) << "the bus drove into the building";
  EXPECT_LT(std::fabs(bus.forwardSpeed()), 1.f) << "still moving after 10 s against a wall";
}

TEST_F(SolidCity, TheHillsRoundTheLandHoldTheBus) {
  content::CityLayout city = content::buildCityLayout();
  city.buildings.clear();  // the edge alone
  content::solidCity(*scene, city);
  struct Case {
    const char* edge;
    Vec3 from;
    float yaw;
  };
  const float x0 = MapFrame::minX(), z0 = MapFrame::minZ(), z1 = MapFrame::maxZ();
  // Each bus starts 400 m inside an edge and faces it: yaw -90 is towards -X, 180 towards -Z and 0
  // towards +Z.
  for (const Case& c : {Case{"west", {x0 + 400.f, 0.3f, 0.f}, -90.f}, Case{"south", {0.f, 0.3f, z0 + 400.f}, 180.f},
                        Case{"north", {0.f, 0.3f, z1 - 400.f}, 0.f}}) {
    SCOPED_TRACE(c.edge);
    auto& bus = driveAt(c.from, c.yaw, 35.f);
    const Vec3 p = bus.transform().position();
    // All three limits are checked in every case, so a bus that slides sideways along one edge and
    // out over another is caught too.
    EXPECT_GT(p.x, x0 + CityEdge::kInset - 1.f);
    EXPECT_GT(p.z, z0 + CityEdge::kInset - 1.f);
    EXPECT_LT(p.z, z1 - CityEdge::kInset + 1.f);
    EXPECT_GT(glm::length(p - c.from), 300.f) << "the bus never reached the edge";
    EXPECT_GT(p.y, -1.f) << "the bus went under the hills";
    // The bus reference must not be used after this. The extra frame lets the removal take effect
    // before the next bus is built.
    scene->destroy(bus.object());
    Engine::get().frame(GameClock::kFixedStep);
  }
}

}  // namespace
