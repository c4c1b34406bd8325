// One physics step of the city's full traffic load: 1 bus, 40 raycast-wheel cars
// and 500 trigger volumes on 5 km x 5 km of static ground, against a plain
// Bullet world holding the same bodies (its own raycast vehicles and ghost
// objects), stepped in the same run.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <memory>
#include <vector>

#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel.hpp"
#include "engine/random.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "vehicle/bus_builder.hpp"
#include "vehicle/bus_physics_controller.hpp"

using namespace engine;

namespace {

constexpr int kCars = 40;
constexpr int kTriggers = 500;
constexpr float kHalf = 2500.f;
constexpr float kStep = 0.02f;

Vec3 carStart(int i) { return {-kHalf + 100.f + 120.f * (i % 40), 1.0f, -200.f + 60.f * (i / 40)}; }
Vec3 triggerAt(int i) {
  // A grid of stop-sized volumes over the whole ground; the first rows lie on the cars' way.
  return {-kHalf + 10.f + 223.f * (i % 22), 2.f, -200.f + 10.f * (i / 22)};
}

void buildOurs(Scene& s, bool parked) {
  s.createObject("Ground").addComponent<PlaneCollider>();
  auto& bus = vehicle::buildBus(s, "BUS", vehicle::VehicleTuning::cityBus(), {0, 0.3f, -300}, 0.f, false);
  bus.component<vehicle::BusPhysicsController>()->throttleInput = parked ? 0.f : 0.5f;
  for (int i = 0; i < kCars; ++i) {
    auto& car = s.createObject("Car" + std::to_string(i));
    car.transform().setPosition(carStart(i));
    car.addComponent<RigidBody>().mass = 1200.f;
    auto& body = s.createObject("Body", &car.transform());
    body.setTag("NPC");
    auto& box = body.addComponent<BoxCollider>();
    box.size = {1.8f, 1.2f, 4.2f};
    box.center = {0, 0.6f, 0};
    auto& detect = s.createObject("Detect", &car.transform());
    auto& d = detect.addComponent<BoxCollider>();
    d.size = {2, 1, 4};
    d.center = {0, 0.6f, 4};
    d.isTrigger = true;
    for (int w = 0; w < 4; ++w) {
      auto& wo = s.createObject("W", &car.transform());
      wo.transform().setLocalPosition({w % 2 ? 0.8f : -0.8f, 0.1f, w < 2 ? 1.4f : -1.4f});
      auto& wh = wo.addComponent<Wheel>();
      wh.radius = 0.35f;
      wh.suspensionLength = 0.25f;
      wh.suspensionStiffness = 40000.f;
      wh.suspensionDamping = 4000.f;
      wh.motorTorque = parked ? 0.f : 150.f;
      wh.brakeTorque = parked ? 30.f : 0.f;
    }
  }
  for (int i = 0; i < kTriggers; ++i) {
    auto& t = s.createObject("Volume");
    t.transform().setPosition(triggerAt(i));
    auto& c = t.addComponent<BoxCollider>();
    c.size = {8, 4, 8};
    c.isTrigger = true;
  }
}

void runOurs(benchmark::State& state, bool parked) {
  Engine::get().reset();
  Engine::get().scenes().setActive(std::make_unique<Scene>("bench"));
  Scene& s = *Engine::get().activeScene();
  buildOurs(s, parked);
  s.finishCreation();
  s.runStarts();
  for (int i = 0; i < 250; ++i) s.runPhysicsStep(kStep);  // settle (and fall asleep when parked)
  for (auto _ : state) s.runPhysicsStep(kStep);
  state.counters["sim_s_per_wall_s"] = benchmark::Counter(kStep * state.iterations(), benchmark::Counter::kIsRate);
  const PhysicsStats st = s.service<PhysicsWorld>().stats();
  state.counters["awake"] = st.awakeBodies;
  state.counters["pairs"] = st.overlappingPairs;
  Engine::get().reset();
}

// The same bodies in a plain Bullet world.
struct PlainWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btGhostPairCallback ghostCallback;
  btStaticPlaneShape plane{btVector3(0, 1, 0), 0};
  btBoxShape carBox{btVector3(0.9f, 0.6f, 2.1f)};
  btBoxShape busBox{btVector3(1.275f, 1.55f, 6.f)};
  btBoxShape volumeBox{btVector3(4, 2, 4)};
  btBoxShape detectBox{btVector3(1, 0.5f, 2)};
  btCompoundShape carShape, busShape;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
  std::vector<std::unique_ptr<btDefaultVehicleRaycaster>> casters;
  std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
  btRaycastVehicle::btVehicleTuning tuning;

  void addVehicle(btCompoundShape& shape, float mass, const btVector3& at, float wheelR, float halfTrack,
                  float halfBase, float force, bool parked) {
    btVector3 inertia;
    shape.calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
    info.m_startWorldTransform.setIdentity();
    info.m_startWorldTransform.setOrigin(at);
    bodies.push_back(std::make_unique<btRigidBody>(info));
    btRigidBody* b = bodies.back().get();
    world.addRigidBody(b);
    casters.push_back(std::make_unique<btDefaultVehicleRaycaster>(&world));
    vehicles.push_back(std::make_unique<btRaycastVehicle>(tuning, b, casters.back().get()));
    btRaycastVehicle& v = *vehicles.back();
    v.setCoordinateSystem(0, 1, 2);
    world.addAction(&v);
    for (int w = 0; w < 4; ++w) {
      const btVector3 p(w % 2 ? halfTrack : -halfTrack, 0.1f, w < 2 ? halfBase : -halfBase);
      v.addWheel(p, btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.25f, wheelR, tuning, w < 2);
      v.applyEngineForce(parked ? 0.f : force, w);
      v.setBrake(parked ? 30.f : 0.f, w);
    }
    // The detection volume rides along as a ghost moved each step.
    auto g = std::make_unique<btPairCachingGhostObject>();
    g->setCollisionShape(&detectBox);
    g->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
    world.addCollisionObject(g.get(), btBroadphaseProxy::SensorTrigger,
                             btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::SensorTrigger);
    ghosts.push_back(std::move(g));
  }

  explicit PlainWorld(bool parked) {
    world.setGravity(btVector3(0, -9.81f, 0));
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
    btTransform id;
    id.setIdentity();
    carShape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.6f, 0)), &carBox);
    busShape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.85f, -0.2f)), &busBox);
    auto ground = std::make_unique<btCollisionObject>();
    ground->setCollisionShape(&plane);
    world.addCollisionObject(ground.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    statics.push_back(std::move(ground));
    tuning.m_suspensionStiffness = 20.f;
    addVehicle(busShape, 12000.f, btVector3(0, 0.3f, -300), 0.5f, 1.05f, 3.f, parked ? 0.f : 2000.f, parked);
    for (int i = 0; i < kCars; ++i) {
      const Vec3 p = carStart(i);
      addVehicle(carShape, 1200.f, btVector3(p.x, p.y, p.z), 0.35f, 0.8f, 1.4f, 400.f, parked);
    }
    for (int i = 0; i < kTriggers; ++i) {
      auto g = std::make_unique<btPairCachingGhostObject>();
      g->setCollisionShape(&volumeBox);
      g->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
      const Vec3 p = triggerAt(i);
      g->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
      world.addCollisionObject(g.get(), btBroadphaseProxy::SensorTrigger,
                               btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::SensorTrigger);
      ghosts.push_back(std::move(g));
    }
  }

  ~PlainWorld() {
    for (auto& v : vehicles) world.removeAction(v.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& g : ghosts) world.removeCollisionObject(g.get());
    for (auto& o : statics) world.removeCollisionObject(o.get());
  }

  // A step and what a game does with it: move the riding volumes, read every
  // ghost's overlaps.
  int step() {
    world.stepSimulation(kStep, 0, kStep);
    int overlaps = 0;
    for (size_t i = 0; i < vehicles.size(); ++i) {
      btTransform t = bodies[i]->getWorldTransform();
      t.setOrigin(t * btVector3(0, 0.6f, 4));
      ghosts[i]->setWorldTransform(t);
    }
    for (auto& g : ghosts) overlaps += g->getNumOverlappingObjects();
    return overlaps;
  }
};

void runPlain(benchmark::State& state, bool parked) {
  PlainWorld w(parked);
  for (int i = 0; i < 250; ++i) w.step();
  int overlaps = 0;
  for (auto _ : state) overlaps += w.step();
  benchmark::DoNotOptimize(overlaps);
  state.counters["sim_s_per_wall_s"] = benchmark::Counter(kStep * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_OurWorld_Driving(benchmark::State& s) { runOurs(s, false); }
void BM_PlainBullet_Driving(benchmark::State& s) { runPlain(s, false); }
void BM_OurWorld_Parked(benchmark::State& s) { runOurs(s, true); }
void BM_PlainBullet_Parked(benchmark::State& s) { runPlain(s, true); }

}  // namespace

BENCHMARK(BM_PlainBullet_Driving)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurWorld_Driving)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBullet_Parked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurWorld_Parked)->Unit(benchmark::kMicrosecond);
