/*
 * Assembles buses from scene objects, colliders, wheels and hinges, with box and cylinder meshes
 * if asked. A VehicleTuning supplies the sizes and is also copied into the section's controller,
 * which applies it when it starts. The single bus and the trailer share fitOut, and the
 * articulated bus reuses the single one as its tractor. Child names matter here, because the
 * controllers and ArticulatedBus look up "CenterOfMass", "Conection" and "Trailer" by name.
 */
#include "vehicle/bus_builder.hpp"

#include "engine/physics/collider.hpp"
#include "engine/physics/hinge.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "vehicle/articulated_bus.hpp"
#include "vehicle/bus_physics_controller.hpp"

namespace vehicle {

using namespace engine;

namespace {

std::shared_ptr<Material> paint(const Color& c) {
  auto m = std::make_shared<Material>();
  m->color = c;
  return m;
}

// Centre and size are in the parent's frame; the size is applied as the object's scale, so
// anything put under this box would be stretched too.
void addBox(Scene& s, Transform& parent, const std::string& name, const Vec3& center, const Vec3& size,
            const std::shared_ptr<Material>& m) {
  auto& o = s.createObject(name, &parent);
  o.transform().setLocalPosition(center);
  o.transform().setLocalScale(size);
  auto& r = o.addComponent<MeshRenderer>();
  r.mesh = Mesh::box();
  r.setMaterial(m);
}

// Body, wheels and helpers of one section under `o`.
void fitOut(Scene& s, SceneObject& o, const VehicleTuning& t, bool visible, const Color& colour) {
  auto& body = s.createObject("Body", &o.transform());
  body.setTag("Player");
  auto& box = body.addComponent<BoxCollider>();
  box.center = t.bodyCenter;
  box.size = t.dimensions;
  auto& com = s.createObject("CenterOfMass", &o.transform());
  com.transform().setLocalPosition(t.centerOfMass);
  auto& wheels = s.createObject("WheelsCollider", &o.transform());
  auto tyre = visible ? paint({0.08f, 0.08f, 0.08f, 1}) : nullptr;
  // Wheels are created in the order of the tuning's list because the controller later pairs wheel
  // i with spec i.
  for (size_t i = 0; i < t.wheels.size(); ++i) {
    auto& w = s.createObject("Wheel" + std::to_string(i), &wheels.transform());
    w.transform().setLocalPosition(t.wheels[i].position);
    w.addComponent<Wheel>();
    if (visible) {
      // Hangs at the suspension's rest depth; turned so the cylinder's axis is the axle.
      auto& m = s.createObject("WheelMesh", &w.transform());
      m.transform().setLocalPosition({0, -t.suspensionLength * 0.7f, 0});
      m.transform().setLocalEulerAngles({0, 0, 90});
      // The cylinder's height, y before the turn, becomes the tyre's width, while x and z carry
      // the diameter.
      m.transform().setLocalScale({t.wheelRadius * 2, 0.15f, t.wheelRadius * 2});
      auto& r = m.addComponent<MeshRenderer>();
      r.mesh = Mesh::cylinder();
      r.setMaterial(tyre);
    }
  }
  if (visible) {
    Transform& mp = s.createObject("MeshPivot", &o.transform()).transform();
    addBox(s, mp, "Shell", t.bodyCenter, t.dimensions, paint(colour));
    // Slightly wider than the shell so the glass shows on both sides: a 2.55 m body gets 2.5755 m,
    // about 13 mm proud per side. It is shorter than the shell, so nothing shows at the front.
    const Vec3 glass = t.dimensions * Vec3(1.01f, 0.3f, 0.9f);
    addBox(s, mp, "Windows", t.bodyCenter + Vec3(0, t.dimensions.y * 0.15f, 0), glass,
           paint({0.1f, 0.15f, 0.2f, 1}));
  }
}

}  // namespace

// Position and yaw are world values even when a parent is given. The rigid body is added before
// the controller, which would otherwise add one of its own in onCreate.
SceneObject& buildBus(Scene& s, const std::string& name, const VehicleTuning& t, const Vec3& position,
                      float yawDegrees, bool visible, Transform* parent) {
  auto& bus = s.createObject(name, parent);
  bus.transform().setPositionAndRotation(position, quatFromEuler({0, yawDegrees, 0}));
  bus.addComponent<RigidBody>().mass = t.mass;
  fitOut(s, bus, t, visible, {0.85f, 0.55f, 0.1f, 1});
  auto& view = s.createObject("DriverView", &bus.transform());
  // Measured from the body's front face, 0.8 m back. For the tractor that is z = 2.6 + 3.8 - 0.8 =
  // 5.6 and y = 1.95 + 0.4 = 2.35.
  view.transform().setLocalPosition({-0.6f, t.bodyCenter.y + 0.4f, t.bodyCenter.z + t.dimensions.z * 0.5f - 0.8f});
  bus.addComponent<BusPhysicsController>().tuning = t;
  return bus;
}

VehicleTuning tractorTuning() {
  VehicleTuning t;
  t.mass = 10000.f;
  t.dimensions = {2.55f, 3.1f, 7.6f};
  t.bodyCenter = {0.f, 1.95f, 2.6f};
  t.centerOfMass = {0.f, 1.1f, 2.2f};
  t.wheels = VehicleTuning::twoAxles(5.1f, -0.2f, 2.1f, 0.8f);
  t.maxSteerAngle = 35.f;
  return t;
}

VehicleTuning trailerTuning() {
  VehicleTuning t;
  t.mass = 6000.f;
  // Section origins sit 1.7 m above the tractor's, so everything is lower here.
  t.dimensions = {2.55f, 3.1f, 7.0f};
  // The box spans y -1.3 to 1.8 here; with the origin 1.7 m up that is 0.4 to 3.5, level with the
  // tractor's body.
  t.bodyCenter = {0.f, 0.25f, 0.f};
  t.centerOfMass = {0.f, -0.4f, -0.5f};
  t.wheels = VehicleTuning::twoAxles(100.f, -2.2f, 2.1f, -0.9f);
  // Drops the first two entries of the list, so it needs twoAxles to return them ahead of the pair
  // that is kept.
  t.wheels.erase(t.wheels.begin(), t.wheels.begin() + 2);  // one axle, no steering
  // With no driven wheel the controller sends no motor torque, whatever its throttle.
  for (auto& w : t.wheels) w.driven = false;
  return t;
}

SceneObject& buildArticulatedBus(Scene& s, const std::string& name, const Vec3& position, float yawDegrees,
                                 bool visible) {
  auto& set = s.createObject(name);
  set.transform().setPositionAndRotation(position, quatFromEuler({0, yawDegrees, 0}));
  auto& tractor = buildBus(s, name + "_FRONT", tractorTuning(), position, yawDegrees, visible, &set.transform());
  // The tractor was placed by world pose; setting the local pose outright makes it coincide with
  // the set's origin, from which the link and trailer offsets are measured.
  tractor.transform().setLocalPosition({0, 0, 0});
  tractor.transform().setLocalRotation(Quat(1, 0, 0, 0));

  // The bellows section between the two, and the rear section with its own wheels and brakes.
  auto& link = s.createObject("Conection", &set.transform());
  link.transform().setLocalPosition({0.02660655f, 1.697917f, -2.179948f});
  link.addComponent<RigidBody>().mass = 300.f;
  auto& linkBox = link.addComponent<BoxCollider>();
  linkBox.size = {2.4f, 2.8f, 1.1f};
  linkBox.center = {0, 0.3f, 0};
  if (visible) addBox(s, link.transform(), "Bellows", {0, 0.3f, 0}, {2.4f, 2.8f, 1.1f}, paint({0.2f, 0.2f, 0.2f, 1}));
  auto& rear = s.createObject("Trailer", &set.transform());
  rear.transform().setLocalPosition({0.02813694f, 1.697917f, -6.294816f});
  const VehicleTuning tt = trailerTuning();
  rear.addComponent<RigidBody>().mass = tt.mass;
  fitOut(s, rear, tt, visible, {0.85f, 0.55f, 0.1f, 1});
  rear.addComponent<BusPhysicsController>().tuning = tt;

  // The front end of the bellows is held to the tractor; the turn happens at its rear pivot.
  auto& h1 = tractor.addComponent<Hinge>();
  h1.connectedBody = link.component<RigidBody>();
  // This is the bellows' front face in the tractor's frame: -2.18 + 0.55 = -1.63. If the link's
  // position or length changes, the anchor must follow.
  h1.anchor = {0.0266f, 1.698f, -1.63f};
  h1.useLimits = true;
  h1.minAngle = -1.f;
  h1.maxAngle = 1.f;
  auto& h2 = link.addComponent<Hinge>();
  h2.connectedBody = rear.component<RigidBody>();
  // In the set's frame this pivot is at z -2.75, between the bellows' rear face at -2.73 and the
  // trailer's front face at -2.79.
  h2.anchor = {0.f, 0.f, -0.57f};
  h2.useLimits = true;
  // These limits cap how far the bus can fold; the front hinge adds at most one degree either way.
  h2.minAngle = -55.f;
  h2.maxAngle = 55.f;
  // Added last, so that tractor, link and trailer are in their built places whenever it captures
  // them.
  set.addComponent<ArticulatedBus>();
  return set;
}

}  // namespace vehicle
