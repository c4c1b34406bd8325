/*
 * Builds a small driving ground with two buses and drives the current one from the keyboard and
 * input axes. The builder creates the ground, obstacles, buses and camera, then a manager that
 * refers to them, with the driver component on the same object. From then on the driver reaches
 * the buses through VehicleManager::instance: onFrame collects key presses and changes bus, and
 * onPhysicsStep writes the controller's inputs. Two flags carry the hand brake and reset requests
 * from the first to the second.
 */
#include "vehicle/vehicle_test_scene.hpp"

#include <cmath>

#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/lighting.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "vehicle/bus_builder.hpp"
#include "vehicle/bus_physics_controller.hpp"
#include "vehicle/follow_camera.hpp"
#include "vehicle/vehicle_manager.hpp"

namespace vehicle {

using namespace engine;

void TestDriver::onFrame() {
  Input* in = Engine::get().system<Input>();
  auto* m = VehicleManager::instance;
  if (!in || !m) return;
  if (in->pressed(Key::Space)) handBrake_ = !handBrake_;
  // Kept as a flag so that the press survives until a physics step finds a controller to reset.
  if (in->pressed(Key::Return)) resetAsked_ = true;
  if (in->pressed(Key::Tab) && !m->vehicles.empty()) {
    // selectVehicle switches objects but does not touch the controller's enabled state, so the old
    // one is disabled first, while it is still current. If the next entry is empty the index stays
    // put, and setupForDriving enables the old controller again.
    if (auto* c = m->currentController()) c->setEnabled(false);
    // With two buses, index 1 wraps to (1 + 1) % 2 = 0; with none selected, -1 leads to 0.
    m->selectVehicle((m->currentIndex + 1) % static_cast<int>(m->vehicles.size()));
    m->setupForDriving();
  }
}

// Inputs are rewritten on each step, so releasing the axes clears throttle and brake. The rear
// section is found by the child name "Trailer" under the controller's parent, and it copies the
// brake value once the pedal branches have set it.
void TestDriver::onPhysicsStep() {
  auto* m = VehicleManager::instance;
  BusPhysicsController* c = m ? m->currentController() : nullptr;
  if (!c) return;
  Input* in = Engine::get().system<Input>();
  const float h = in ? in->axis("Horizontal") : 0.f;
  const float v = in ? in->axis("Vertical") : 0.f;
  const float speed = c->forwardSpeed();
  c->steerInput = h;
  // Forward pedal drives or brakes a backward roll; the back pedal brakes or reverses.
  if (v > 0.f) {
    // At speed -2 a full forward pedal gives throttle 0 and brake 1; at -0.3 it gives throttle 1
    // and brake 0. The 0.5 margin lets the bus pull away from near standstill.
    c->throttleInput = speed < -0.5f ? 0.f : v;
    c->brakeInput = speed < -0.5f ? v : 0.f;
  } else if (v < 0.f) {
    // Reverse is asked for with a negative throttle, while the brake value stays positive: v = -1
    // gives brake 1 at speed 5 and throttle -1 at speed 0.2.
    c->throttleInput = speed > 0.5f ? 0.f : v;
    c->brakeInput = speed > 0.5f ? -v : 0.f;
  } else {
    c->throttleInput = c->brakeInput = 0.f;
  }
  c->handBrakeInput = handBrake_ ? 1.f : 0.f;
  if (resetAsked_) {
    c->reset();
    resetAsked_ = false;
  }
  // The articulated set's rear section brakes with the front.
  if (Transform* p = c->transform().parent())
    if (Transform* rear = p->findChild("Trailer"))
      if (auto* t = rear->object().component<BusPhysicsController>()) t->brakeInput = c->brakeInput;
}

namespace {

std::shared_ptr<Material> paint(const Color& c) {
  auto m = std::make_shared<Material>();
  m->color = c;
  return m;
}

// A static quad strip with a mesh collider and a matching visible mesh.
void addSlab(Scene& s, const std::string& name, const Vec3& a, const Vec3& b, float width, float rise,
             const Color& colour) {
  auto& o = s.createObject(name);
  // Height is left out so that the slab's width stays level. The two ends must differ in x or z,
  // or there is no direction to normalize.
  const Vec3 dir = glm::normalize(Vec3(b.x - a.x, 0, b.z - a.z));
  const Vec3 side = glm::cross(kUp, dir) * (width * 0.5f);
  const Vec3 b2 = b + Vec3(0, rise, 0);
  auto& mc = o.addComponent<MeshCollider>();
  // a and b are the middles of the end edges, and rise lifts only the b end. RampUp runs from (17,
  // 0, 30) and (23, 0, 30) to (23, 1.5, 45) and (17, 1.5, 45).
  mc.vertices = {a - side, a + side, b2 + side, b2 - side};
  // Both triangles appear in both windings, so the slab has a face on each side.
  mc.indices = {0, 2, 1, 0, 3, 2, 0, 1, 2, 0, 2, 3};
  auto mesh = std::make_shared<Mesh>();
  mesh->positions = mc.vertices;
  const Vec3 n = glm::normalize(glm::cross(b2 - a, side * 2.f));
  mesh->normals = {n, n, n, n};
  mesh->indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
  mesh->changed();
  auto& r = o.addComponent<MeshRenderer>();
  r.mesh = mesh;
  r.setMaterial(paint(colour));
  r.isStatic = true;
}

}  // namespace

void buildVehicleTestScene(Scene& s) {
  auto& ground = s.createObject("Ground");
  ground.addComponent<PlaneCollider>();
  auto& floor = s.createObject("GroundMesh", &ground.transform());
  floor.transform().setLocalScale({400, 0.02f, 400});
  floor.transform().setLocalPosition({0, -0.01f, 0});
  auto& fr = floor.addComponent<MeshRenderer>();
  fr.mesh = Mesh::box();
  fr.setMaterial(paint({0.35f, 0.45f, 0.3f, 1}));
  fr.isStatic = true;

  // A ramp up to 1.5 m and its way down, and a long 10 % slope.
  addSlab(s, "RampUp", {20, 0, 30}, {20, 0, 45}, 6, 1.5f, {0.6f, 0.6f, 0.6f, 1});
  // Starts at the height and z where RampUp ends, and the negative rise brings it back to 0 at z =
  // 60.
  addSlab(s, "RampDown", {20, 1.5f, 45}, {20, 1.5f, 60}, 6, -1.5f, {0.6f, 0.6f, 0.6f, 1});
  // A rise of 10 over a run of 100 makes the 10 % grade.
  addSlab(s, "Slope", {-20, 0, 20}, {-20, 0, 120}, 10, 10.f, {0.5f, 0.5f, 0.55f, 1});

  auto cone = paint({1.f, 0.4f, 0.f, 1});
  for (int i = 0; i < 10; ++i) {
    auto& c = s.createObject("Cone" + std::to_string(i));
    c.transform().setPosition({8.f, 0.4f, 20.f + i * 6.f});
    c.addComponent<BoxCollider>().size = {0.4f, 0.8f, 0.4f};
    c.addComponent<RigidBody>().mass = 4.f;
    auto& r = c.addComponent<MeshRenderer>();
    r.mesh = Mesh::box();
    r.setMaterial(cone);
    c.transform().setLocalScale({0.4f, 0.8f, 0.4f});
  }

  auto& bus = buildBus(s, "CITY_BUS", VehicleTuning::cityBus(), {0, 0.3f, 0}, 0.f);
  auto& set = buildArticulatedBus(s, "ARTICULATED_BUS", {-8, 0.3f, 0}, 0.f);
  // Relies on the tractor being the first child of the set.
  auto& tractor = set.transform().child(0).object();

  auto& sun = s.createObject("Sun");
  sun.transform().setEulerAngles({50, 30, 0});
  sun.addComponent<DirectionalLight>();

  auto& cam = s.createObject("Main Camera");
  cam.transform().setPosition({0, 6, -16});
  auto& camera = cam.addComponent<Camera>();
  camera.isMain = true;
  camera.farClip = 1500.f;
  auto& follow = cam.addComponent<FollowCamera>();

  auto& mgrObj = s.createObject("VehicleManager");
  auto& mgr = mgrObj.addComponent<VehicleManager>();
  // The manager lists the tractor, whose controller is driven, but switches the whole set so that
  // both sections go on and off together.
  mgr.vehicles = {Ref<SceneObject>(&bus), Ref<SceneObject>(&tractor)};
  mgr.switchObjects = {Ref<SceneObject>(), Ref<SceneObject>(&set)};
  // Has to be set before setupForDriving, which gives the camera its target.
  mgr.followCamera = &follow;
  mgrObj.addComponent<TestDriver>();
  // Both stand in the scene: select the standard bus without parking the other.
  mgr.currentIndex = 0;
  mgr.setupForDriving();
  if (auto* c = tractor.component<BusPhysicsController>()) c->setEnabled(false);
}

}  // namespace vehicle
