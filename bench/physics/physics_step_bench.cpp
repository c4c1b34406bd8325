// One physics step of the city's full traffic load: 1 bus, 40 raycast-wheel cars
// and 500 trigger volumes on 5 km x 5 km of static ground, against a plain
// Bullet world holding the same bodies (its own raycast vehicles and ghost
// objects), stepped in the same run. Every vehicle drives circles at a steady
// speed, so the load does not change with the number of iterations.
//
// Variants: driving, parked (all asleep), 12,000 static volumes (the city's
// waypoints), 6,000 still solid boxes (the buildings), and the game's view: a camera behind the bus, so that cars no
// camera sees and far from the bus may be handled cheaply.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "tests/scenarios/physics_scenes.hpp"

using namespace engine;

namespace {

constexpr int kCars = 40;
constexpr int kNearCars = 8;  // around the bus; the others are spread over the city
constexpr float kHalf = 2500.f;
constexpr float kStep = 0.02f;
constexpr float kCruise = 12.f;     // m/s
constexpr float kCarSteer = 8.f;    // degrees on the front wheels: circles of about 20 m
constexpr float kCarWheelBase = 2.8f;
const Vec3 kBusStart{0, 0.3f, -300};

enum class Load { driving, parked };

// The near cars stand on a ring of 120 m around the bus, 45 degrees apart. Their height is 0.3 +
// 0.7 = 1.0, the same as on the grid.
Vec3 carStart(int i) {
  if (i < kNearCars) {
    const float a = 6.2831853f * i / kNearCars;
    return kBusStart + Vec3(std::cos(a) * 120.f, 0.7f, std::sin(a) * 120.f);
  }
  const int j = i - kNearCars;  // 32 cars on an 8 x 4 grid
  // The remainder picks the column and the whole division the row, so x runs from -2100 to 2100
  // and z from -2000 to 1600, well inside the ground's half size of 2500.
  return {-2100.f + 600.f * (j % 8), 1.0f, -2000.f + 1200.f * (j / 8)};
}

// Centre of the circle a car drives when it starts at `p` heading +Z, turning right.
Vec3 circleCentre(const Vec3& p) {
  // Wheelbase over the tangent of the steering angle gives the turning radius: 2.8 / tan(8°) is
  // about 19.9 m, laid off to the side along +X.
  return p + Vec3(kCarWheelBase / std::tan(glm::radians(kCarSteer)), 0.f, 0.f);
}

// Stop-sized volumes: three on each car's circle, the rest on a grid over the whole ground.
std::vector<Vec3> volumes(int count) {
  std::vector<Vec3> out;
  for (int i = 0; i < kCars && static_cast<int>(out.size()) < count; ++i) {
    const Vec3 c = circleCentre(carStart(i));
    const float r = c.x - carStart(i).x;
    for (int k = 0; k < 3; ++k) {
      // Angle 0 is the car's own starting point, so the volumes at 1, 3 and 5 radians lie ahead on
      // its path. The first is about 20 m of driving away, clear of the car at the start.
      const float a = 1.f + 2.f * k;
      out.push_back({c.x - std::cos(a) * r, 2.f, c.z + std::sin(a) * r});
    }
  }
  const int rest = count - static_cast<int>(out.size());
  // The smallest square grid that holds the rest. For 500 volumes, 120 lie on the circles and 380
  // remain, giving a side of 20 and a spacing of 250 m; for 12,000 the side is 109. The lower
  // limit of 1 keeps the spacing from dividing by zero when nothing remains.
  const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(rest)))));
  const float spacing = 2.f * kHalf / side;
  for (int i = 0; i < rest; ++i)
    out.push_back({-kHalf + spacing * (0.5f + i % side), 2.f, -kHalf + spacing * (0.5f + i / side)});
  return out;
}

// Holds a car at cruising speed on a steady circle, like a simple traffic driver.
class CruiseDriver : public Component {
 public:
  bool parked = false;
  std::vector<Wheel*> wheels;
  RigidBody* body = nullptr;
  // Needs `body` and `wheels` filled in before the first step, as buildOurs does; `body` is used
  // without a check.
  void onPhysicsStep() override {
    const float speed = glm::dot(body->velocity(), transform().forward());
    // Proportional control with limits: the full 300 applies up to 11 m/s, falls to 0 at 12 m/s
    // and turns negative above, down to -200. A parked car gets no torque and is held by its
    // brakes.
    const float torque = parked ? 0.f : std::clamp((kCruise - speed) * 300.f, -200.f, 300.f);
    for (size_t i = 0; i < wheels.size(); ++i) {
      wheels[i]->motorTorque = torque;
      wheels[i]->brakeTorque = parked ? 30.f : 0.f;
      // The first two wheels in the list are taken as the front ones, so the order in which
      // buildOurs adds them matters.
      wheels[i]->steerAngle = (i < 2 && !parked) ? kCarSteer : 0.f;
    }
  }
};

void buildOurs(Scene& s, Load load, int triggers, bool viewed) {
  const bool parked = load == Load::parked;
  scenarios::ground(s);
  auto* ctl = &scenarios::cityBus(s, kBusStart);
  auto& bus = ctl->object();
  ctl->throttleInput = parked ? 0.f : 0.4f;
  ctl->steerInput = parked ? 0.f : 0.3f;
  if (viewed) {
    // The smooth-follow view: behind and above the bus, looking ahead.
    auto& cam = s.createObject("Camera", &bus.transform());
    cam.transform().setLocalPosition({0, 4.f, -12.f});
    cam.transform().setLocalEulerAngles({10.f, 0.f, 0.f});
    cam.addComponent<Camera>().isMain = true;
  }
  for (int i = 0; i < kCars; ++i) {
    auto& car = s.createObject("Car" + std::to_string(i));
    car.transform().setPosition(carStart(i));
    auto& rb = car.addComponent<RigidBody>();
    rb.mass = 1200.f;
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
    auto& driver = car.addComponent<CruiseDriver>();
    driver.parked = parked;
    driver.body = &rb;
    for (int w = 0; w < 4; ++w) {
      auto& wo = s.createObject("W", &car.transform());
      wo.transform().setLocalPosition({w % 2 ? 0.8f : -0.8f, 0.1f, w < 2 ? 1.4f : -1.4f});
      auto& wh = wo.addComponent<Wheel>();
      wh.radius = 0.35f;
      wh.suspensionLength = 0.25f;
      wh.suspensionStiffness = 40000.f;
      wh.suspensionDamping = 4000.f;
      driver.wheels.push_back(&wh);
    }
  }
  for (const Vec3& p : volumes(triggers)) {
    auto& t = s.createObject("Volume");
    t.transform().setPosition(p);
    auto& c = t.addComponent<BoxCollider>();
    c.size = {8, 4, 8};
    c.isTrigger = true;
  }
}

// Still solid boxes the size of city blocks on a grid, none within 60 m of where a
// vehicle drives: the city's buildings, which cost nothing while nothing is near.
void addBuildings(Scene& s, int count) {
  const float spacing = 2.f * kHalf / std::ceil(std::sqrt(float(count)) + 1.f);
  int made = 0;
  for (float z = -kHalf + spacing; z < kHalf && made < count; z += spacing)
    for (float x = -kHalf + spacing; x < kHalf && made < count; x += spacing) {
      const Vec3 p{x, 0.f, z};
      bool clear = glm::length(p - kBusStart) > 60.f;
      for (int i = 0; i < kCars && clear; ++i) clear = glm::length(p - carStart(i)) > 60.f;
      if (!clear) continue;
      auto& o = s.createObject("Building");
      o.transform().setPosition(p);
      auto& c = o.addComponent<BoxCollider>();
      c.size = {24.f, 30.f, 24.f};
      c.center = {0.f, 15.f, 0.f};
      ++made;
    }
}

void runOurs(benchmark::State& state, Load load, int triggers, bool viewed, int buildings = 0) {
  Engine::get().reset();
  Engine::get().scenes().setActive(std::make_unique<Scene>("bench"));
  Scene& s = *Engine::get().activeScene();
  buildOurs(s, load, triggers, viewed);
  addBuildings(s, buildings);
  s.finishCreation();
  s.runStarts();
  for (int i = 0; i < 250; ++i) s.runPhysicsStep(kStep);  // settle (and fall asleep when parked)
  for (auto _ : state) s.runPhysicsStep(kStep);
  state.counters["sim_s_per_wall_s"] = benchmark::Counter(kStep * state.iterations(), benchmark::Counter::kIsRate);
  const PhysicsStats st = s.service<PhysicsWorld>().stats();
  state.counters["awake"] = st.awakeBodies;
  state.counters["pairs"] = st.overlappingPairs;
  state.counters["reduced"] = st.reducedBodies;
  Engine::get().reset();
}

// The same bodies in a plain Bullet world.
struct PlainWorld {
  // Declaration order matters: the dispatcher takes the address of `config`, and `world` takes
  // those of the four members above it, so they have to exist first.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btGhostPairCallback ghostCallback;
  btStaticPlaneShape plane{btVector3(0, 1, 0), 0};
  // Bullet takes half extents, so these boxes match the full sizes in buildOurs: 0.9 x 0.6 x 2.1
  // here is 1.8 x 1.2 x 4.2 there.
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
  bool parked;

  // Adds one entry each to `bodies`, `casters`, `vehicles` and `ghosts`, so the same index means
  // the same vehicle in all four. step() relies on this, which is why the ghosts of the fixed
  // volumes may only be added after the last vehicle.
  void addVehicle(btCompoundShape& shape, float mass, const btVector3& at, float wheelR, float halfTrack,
                  float halfBase) {
    btVector3 inertia;
    shape.calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
    info.m_startWorldTransform.setIdentity();
    info.m_startWorldTransform.setOrigin(at);
    bodies.push_back(std::make_unique<btRigidBody>(info));
    // The world and the vehicle keep this raw pointer. It stays valid as the list grows, because
    // the list moves the owning pointers and not the bodies.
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
      // Brakes are set once here, since they do not change during a run; step() sets engine force
      // and steering anew each time.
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

  PlainWorld(Load load, int triggers) : parked(load == Load::parked) {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Without this callback Bullet does not tell ghost objects about their pairs, and step() would
    // count no overlaps. It is set before anything is added, so that the first pairs are not
    // missed.
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
    carShape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.6f, 0)), &carBox);
    busShape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.85f, -0.2f)), &busBox);
    auto ground = std::make_unique<btCollisionObject>();
    ground->setCollisionShape(&plane);
    world.addCollisionObject(ground.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    statics.push_back(std::move(ground));
    // Has to be set before addVehicle, because Bullet copies the tuning into each wheel as it is
    // added. Bullet also scales the suspension force by the chassis mass, so one value serves both
    // the bus and the cars.
    tuning.m_suspensionStiffness = 20.f;
    // The bus goes in first, because step() treats index 0 as the bus.
    addVehicle(busShape, 12000.f, btVector3(kBusStart.x, kBusStart.y, kBusStart.z), 0.5f, 1.05f, 3.f);
    for (int i = 0; i < kCars; ++i) {
      const Vec3 p = carStart(i);
      addVehicle(carShape, 1200.f, btVector3(p.x, p.y, p.z), 0.35f, 0.8f, 1.4f);
    }
    // Volumes look only for bodies, as a careful plain set-up would have it.
    for (const Vec3& p : volumes(triggers)) {
      auto g = std::make_unique<btPairCachingGhostObject>();
      g->setCollisionShape(&volumeBox);
      g->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
      g->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
      // DefaultFilter is the group Bullet gives moving bodies, so these volumes form no pairs with
      // the ground, with each other or with the riding ghosts.
      world.addCollisionObject(g.get(), btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::DefaultFilter);
      ghosts.push_back(std::move(g));
    }
  }

  ~PlainWorld() {
    // Members declared after `world` are destroyed before it, so bodies, ghosts and shapes would
    // be gone while the world still listed them. Vehicles leave first, since they act on the
    // bodies.
    for (auto& v : vehicles) world.removeAction(v.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& g : ghosts) world.removeCollisionObject(g.get());
    for (auto& o : statics) world.removeCollisionObject(o.get());
  }

  // The drivers' inputs, a step, and what a game does with it: move the riding
  // volumes, read every ghost's overlaps.
  int step() {
    for (size_t i = 0; i < vehicles.size(); ++i) {
      btRaycastVehicle& v = *vehicles[i];
      const bool bus = i == 0;
      const float speed = v.getCurrentSpeedKmHour() / 3.6f;
      // The same control as in CruiseDriver, as a force: 900 is near the 857 that a torque of 300
      // gives at a wheel radius of 0.35 m. The bus gets ten times as much for ten times the mass.
      const float force = parked ? 0.f : std::clamp((kCruise - speed) * 900.f, -600.f, 900.f) * (bus ? 10.f : 1.f);
      const float steer = parked ? 0.f : glm::radians(bus ? 10.f : kCarSteer);
      for (int w = 0; w < 4; ++w) {
        v.applyEngineForce(force, w);
        if (w < 2) v.setSteeringValue(steer, w);
      }
    }
    // With 0 as the number of substeps Bullet advances by exactly the time given, in one step,
    // without saving up a remainder or interpolating.
    world.stepSimulation(kStep, 0, kStep);
    int overlaps = 0;
    for (size_t i = 0; i < vehicles.size(); ++i) {
      btTransform t = bodies[i]->getWorldTransform();
      // Turns the point 4 m ahead of the vehicle into world coordinates while `t` still holds the
      // body's place. The broadphase takes up the new position in the next step, so the overlaps
      // read below belong to the previous one.
      t.setOrigin(t * btVector3(0, 0.6f, 4));
      ghosts[i]->setWorldTransform(t);
    }
    for (auto& g : ghosts) overlaps += g->getNumOverlappingObjects();
    return overlaps;
  }
};

void runPlain(benchmark::State& state, Load load, int triggers) {
  PlainWorld w(load, triggers);
  for (int i = 0; i < 250; ++i) w.step();
  int overlaps = 0;
  for (auto _ : state) overlaps += w.step();
  // Uses the sum, so that the optimiser cannot drop the reading of the overlaps.
  benchmark::DoNotOptimize(overlaps);
  state.counters["sim_s_per_wall_s"] = benchmark::Counter(kStep * state.iterations(), benchmark::Counter::kIsRate);
}

constexpr int kStopVolumes = 500;
constexpr int kWaypointVolumes = 12000;

void BM_PlainBullet_Driving(benchmark::State& s) { runPlain(s, Load::driving, kStopVolumes); }
void BM_OurWorld_Driving(benchmark::State& s) { runOurs(s, Load::driving, kStopVolumes, false); }
void BM_OurWorld_Driving_Viewed(benchmark::State& s) { runOurs(s, Load::driving, kStopVolumes, true); }
void BM_PlainBullet_Parked(benchmark::State& s) { runPlain(s, Load::parked, kStopVolumes); }
void BM_OurWorld_Parked(benchmark::State& s) { runOurs(s, Load::parked, kStopVolumes, false); }
void BM_PlainBullet_Driving_12000Volumes(benchmark::State& s) { runPlain(s, Load::driving, kWaypointVolumes); }
void BM_OurWorld_Driving_12000Volumes(benchmark::State& s) {
  runOurs(s, Load::driving, kWaypointVolumes, false);
}
void BM_OurWorld_Driving_12000Volumes_Viewed(benchmark::State& s) {
  runOurs(s, Load::driving, kWaypointVolumes, true);
}
// The city's buildings as still colliders; its floor is BM_OurWorld_Driving.
constexpr int kBuildings = 6000;
void BM_OurWorld_Driving_6000Buildings(benchmark::State& s) {
  runOurs(s, Load::driving, kStopVolumes, false, kBuildings);
}

}  // namespace

BENCHMARK(BM_PlainBullet_Driving)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurWorld_Driving)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurWorld_Driving_Viewed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBullet_Parked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurWorld_Parked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBullet_Driving_12000Volumes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurWorld_Driving_12000Volumes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurWorld_Driving_12000Volumes_Viewed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurWorld_Driving_6000Buildings)->Unit(benchmark::kMicrosecond);
