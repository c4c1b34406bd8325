// The city's forty cars on their own, with no camera looking: over ten game
// minutes each stays on the road network and the traffic keeps moving.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "content/game_scene.hpp"
#include "content/traffic_content.hpp"
#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "play/trafic_light_controller.hpp"
#include "play/traffic_system_vehicle.hpp"
#include "road/waypoint.hpp"
#include "tests/content/game_scene_fixture.hpp"

using engine::Vec3;

namespace {

float segmentDistance(const Vec3& p, const Vec3& a, const Vec3& b) {
  const engine::Vec2 q{p.x, p.z}, u{a.x, a.z}, v{b.x, b.z};
  const engine::Vec2 d = v - u;
  const float len2 = glm::dot(d, d);
  const float t = len2 > 0.f ? std::clamp(glm::dot(q - u, d) / len2, 0.f, 1.f) : 0.f;
  return glm::length(q - (u + d * t));
}

// Every link of the waypoint graph as a segment, bucketed on a 50 m grid.
struct RoadSegments {
  std::map<std::pair<int, int>, std::vector<std::pair<Vec3, Vec3>>> cells;
  static std::pair<int, int> cell(float x, float z) { return {int(std::floor(x / 50.f)), int(std::floor(z / 50.f))}; }
  explicit RoadSegments(engine::Scene& s) {
    for (Waypoint* w : s.findComponents<Waypoint>(true))
      for (Waypoint* to : {w->next.get(), w->left.get(), w->right.get()}) {
        if (!to) continue;
        const Vec3 a = w->transform().position(), b = to->transform().position();
        for (float f = 0.f; f <= 1.f; f += 0.05f) {
          const Vec3 p = a + (b - a) * f;
          auto& list = cells[cell(p.x, p.z)];
          if (list.empty() || list.back() != std::pair{a, b}) list.emplace_back(a, b);
        }
      }
  }
  float distance(const Vec3& p) const {
    float best = 1e9f;
    const auto [cx, cz] = cell(p.x, p.z);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dz = -1; dz <= 1; ++dz) {
        auto it = cells.find({cx + dx, cz + dz});
        if (it == cells.end()) continue;
        for (const auto& [a, b] : it->second) best = std::min(best, segmentDistance(p, a, b));
      }
    return best;
  }
};

}  // namespace

TEST_F(GameSceneFixture, UnseenCarsStayOnTheirRoadsForTenGameMinutes) {
  auto& e = engine::Engine::get();
  e.scenes().setActive(std::make_unique<engine::Scene>("GameScene"));
  engine::Scene& scene = *e.activeScene();
  content::buildGameScene(scene, content::buildCityLayout());
  const RoadSegments roads(scene);
  std::vector<TrafficSystemVehicle*> cars = scene.findComponents<TrafficSystemVehicle>(true);
  ASSERT_EQ(cars.size(), size_t(content::kTrafficCars));
  std::vector<Vec3> last;
  std::vector<float> travelled(cars.size(), 0.f), worst(cars.size(), 0.f);
  for (auto* c : cars) last.push_back(c->transform().position());
  for (int frame = 0; frame < 6000; ++frame) {  // 600 s in headless frames of 0.1 s
    e.frame(0.1);
    if (frame % 20 != 19) continue;
    for (size_t i = 0; i < cars.size(); ++i) {
      const Vec3 p = cars[i]->transform().position();
      travelled[i] += glm::distance(p, last[i]);
      last[i] = p;
      worst[i] = std::max(worst[i], roads.distance(p));
      ASSERT_GT(p.y, -1.f) << cars[i]->object().name() << " fell off at t=" << e.clock().time();
    }
  }
  int moving = 0;
  for (size_t i = 0; i < cars.size(); ++i) {
    // Within the carriageway: a lane's centre line lies 2 m from the road's
    // middle, and a street's far kerb 4.5 m beyond that.
    EXPECT_LT(worst[i], 6.f) << cars[i]->object().name();
    moving += travelled[i] > 300.f;
  }
  EXPECT_GE(moving, int(cars.size()) * 3 / 4);
}

// One car of each model on flat ground: it settles on its wheels, reaches its
// cruising speed on a straight lane, and a brake step stops it within a few metres.
TEST_F(GameSceneFixture, EveryCarModelSettlesCruisesAndStopsShort) {
  auto& e = engine::Engine::get();
  for (const content::CarModel& model : content::carModels()) {
    e.scenes().setActive(std::make_unique<engine::Scene>("flat"));
    engine::Scene& s = *e.activeScene();
    s.createObject("Ground").addComponent<engine::PlaneCollider>();
    engine::SceneObject& root = s.createObject("Traffic");
    Waypoint* far = &s.createObject("Far").addComponent<Waypoint>();
    far->transform().setPosition({0.f, 0.f, 2000.f});
    content::MeshList meshes;
    TrafficSystemVehicle& car =
        content::buildCar(s, root.transform(), model, 0, 1, content::Pose{{0.f, 0.f, 0.f}, 0.f}, far, meshes);
    for (int i = 0; i < 40; ++i) e.frame(0.1);  // 4 s: settled, not yet driving
    const Vec3 rest = car.transform().position();
    EXPECT_NEAR(rest.y, 0.f, 0.15f) << model.name;
    EXPECT_NEAR(car.transform().eulerAngles().x, 0.f, 2.f) << model.name;
    for (int i = 0; i < 300; ++i) e.frame(0.1);  // 30 s of driving
    const float speed = glm::length(car.localRigidbody->velocity());
    EXPECT_GT(speed, 3.f) << model.name;
    EXPECT_LT(speed, content::carTuning().maxSpeed + 0.8f) << model.name;
    EXPECT_NEAR(car.transform().position().x, 0.f, 0.5f) << model.name;
    // A red light it waits at: the next decision step brakes.
    auto& light = s.createObject("Light").addComponent<TraficLightController>();
    light.traficLightTime = 100.f;
    car.SetTrafficLight(&light);
    for (int i = 0; i < 50 && car.listOfWheelColliders[0]->brakeTorque == 0.f; ++i) e.frame(0.1);
    const Vec3 from = car.transform().position();
    for (int i = 0; i < 60; ++i) e.frame(0.1);
    EXPECT_LT(glm::length(car.localRigidbody->velocity()), 0.1f) << model.name;
    EXPECT_LT(glm::distance(car.transform().position(), from), 7.f) << model.name;
  }
}
