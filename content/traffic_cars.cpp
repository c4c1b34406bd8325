// The AI cars: five low-poly models, eight paints, forty cars spread over the
// city's lanes, each heading for the next waypoint of the lane it stands on.
#include <algorithm>
#include <cmath>

#include "content/traffic_content.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "play/car_color.hpp"
#include "play/city_sounds.hpp"
#include "play/game_layers.hpp"
#include "play/game_sounds.hpp"
#include "play/traffic_system_vehicle.hpp"
#include "road/waypoint.hpp"

namespace content {
namespace {

using engine::SceneObject;

// Body in the car's space: origin on the ground between the axles, +Z forward.
engine::Mesh bodyMesh(const CarModel& m) {
  // The lower box runs from 0.22 above the ground to the belt line, and the roof is a slab 0.08
  // thick. The gap between them belongs to glassMesh, whose top ends at the slab's underside, so
  // the two functions must keep the same 0.08.
  GeometryBuilder g;
  const float hw = m.width * 0.5f, hl = m.length * 0.5f, clearance = 0.22f;
  solidBox(g, {-hw, clearance, -hl}, {hw, m.beltY, hl});
  // The roof over the glass house; a pick-up's bed has low sides instead.
  solidBox(g, {-hw + 0.12f, m.height - 0.08f, m.cabinRear + 0.08f}, {hw - 0.12f, m.height, m.cabinFront - 0.1f});
  if (m.openBed) {
    // The bed gets two side walls from the tail to the back of the cabin and a tailgate, each 0.08
    // thick and 0.25 high. The cabin closes the front.
    solidBox(g, {-hw, m.beltY, -hl}, {-hw + 0.08f, m.beltY + 0.25f, m.cabinRear});
    solidBox(g, {hw - 0.08f, m.beltY, -hl}, {hw, m.beltY + 0.25f, m.cabinRear});
    solidBox(g, {-hw, m.beltY, -hl}, {hw, m.beltY + 0.25f, -hl + 0.08f});
  }
  return g.mesh();
}

engine::Mesh glassMesh(const CarModel& m) {
  GeometryBuilder g;
  const float hw = m.width * 0.5f - 0.1f;
  leaningBox(g, {-hw, m.beltY, m.cabinRear}, {hw, m.height - 0.08f, m.cabinFront}, 0.35f);
  return g.mesh();
}

engine::Mesh lampMesh(const CarModel& m, bool front) {
  GeometryBuilder g;
  // The lamps are plates 0.02 thick set outside the body's end faces, since plates flush with the
  // body would flicker against it. The two x values mirror each other: both lamps are 0.22 wide
  // and stop 0.12 short of the side.
  const float hw = m.width * 0.5f, z = front ? m.length * 0.5f : -m.length * 0.5f - 0.02f;
  for (float x : {-hw + 0.12f, hw - 0.34f}) solidBox(g, {x, m.beltY - 0.22f, z}, {x + 0.22f, m.beltY - 0.08f, z + 0.02f});
  return g.mesh();
}

std::shared_ptr<engine::Material> paint(int i) {
  static const uint32_t colours[kCarColours] = {0xe8e8e4, 0xa7adb4, 0x25282c, 0xb3201c,
                                                0x1f4f9c, 0x2f6b3a, 0xe0b21b, 0xd0611c};
  return sharedMaterial("CarPaint" + std::to_string(i), {rgb(colours[i % kCarColours])});
}

std::vector<std::shared_ptr<engine::Material>> paints() {
  std::vector<std::shared_ptr<engine::Material>> p;
  for (int i = 0; i < kCarColours; ++i) p.push_back(paint(i));
  return p;
}

// Heights are ignored, a distance of exactly d does not count as near, and an empty list gives
// false.
bool nearAny(const Vec3& p, const std::vector<Vec3>& list, float d) {
  return std::any_of(list.begin(), list.end(), [&](const Vec3& q) { return distanceXZ(p, q) < d; });
}

}  // namespace

const std::vector<CarModel>& carModels() {
  // The values are matched to CarModel's fields by position, so reordering those fields silently
  // changes the cars. Entries without the last value keep its default; the pick-up alone sets it.
  static const std::vector<CarModel> models = {
      {"Saloon", 4.3f, 1.76f, 1.42f, 0.86f, -1.25f, 0.85f, 2.6f, 1.5f},
      {"Hatchback", 3.8f, 1.7f, 1.5f, 0.88f, -1.75f, 0.6f, 2.4f, 1.46f},
      {"Van", 4.8f, 1.9f, 2.0f, 0.98f, -2.3f, 1.45f, 2.9f, 1.62f},
      {"Pickup", 5.0f, 1.86f, 1.72f, 0.98f, -0.35f, 1.2f, 3.0f, 1.58f, true},
      {"Estate", 4.6f, 1.8f, 1.5f, 0.88f, -2.15f, 0.85f, 2.7f, 1.52f},
  };
  return models;
}

const CarTuning& carTuning() {
  static const CarTuning t;
  return t;
}

TrafficSystemVehicle& buildCar(engine::Scene& s, engine::Transform& parent, const CarModel& m, int colour, int number,
                               const Pose& pose, Waypoint* target, MeshList& meshes) {
  const CarTuning& t = carTuning();
  // In this function the colour number goes into the object's name and nowhere else. The shell
  // starts in paint 0, and CarColor receives the full list of paints together with the renderer.
  SceneObject& car = s.createObject("Car " + std::to_string(colour) + " " + std::to_string(number), &parent);
  car.transform().setPositionAndRotation(pose.pos, engine::quatFromEuler({0.f, pose.yaw, 0.f}));
  car.setLayer(game_layers::kTraffic);
  auto& body = car.addComponent<engine::RigidBody>();
  body.mass = t.mass;
  body.drag = t.drag;
  body.angularDrag = 0.5f;
  makeChild(s, car, "CenterOfMass", {0.f, 0.5f, 0.f});

  // The solid body other cars and the lights see, and the detection volume ahead.
  SceneObject& npc = makeChild(s, car, "NPC");
  npc.setTag("NPC");
  auto& solid = npc.addComponent<engine::BoxCollider>();
  solid.size = {m.width, m.height - 0.3f, m.length};
  // The centre is raised so that the box runs from 0.3 above the ground to the roof. A car 1.42
  // high gets a box 1.12 high centred at 0.86. The free space below keeps the box off the road
  // while the wheels carry the car.
  solid.center = {0.f, 0.3f + (m.height - 0.3f) * 0.5f, 0.f};
  auto& detection = car.addComponent<engine::BoxCollider>();
  detection.isTrigger = true;
  detection.size = {t.detectionWidth, 1.6f, t.detectionLength};
  // Half the car's length plus 0.4 puts the near end of the volume just ahead of the bumper for
  // every model, so the car's own solid box stays out of it. As a trigger it reports what it meets
  // without pushing it.
  detection.center = {0.f, 1.0f, m.length * 0.5f + 0.4f + t.detectionLength * 0.5f};

  // Looks: body in its paint, glass, lamps.
  const std::string prefix = std::string("traffic/car_") + m.name;
  SceneObject& shell = makeChild(s, car, "Body");
  auto& bodyRenderer = addRenderer(shell, sharedMesh(meshes, prefix + "_body", bodyMesh(m)), paint(0), &meshes);
  addRenderer(makeChild(s, shell, "Glass"), sharedMesh(meshes, prefix + "_glass", glassMesh(m)),
              sharedMaterial("CarGlass", {rgb(0x26323d)}), &meshes);
  addRenderer(makeChild(s, shell, "HeadLamps"), sharedMesh(meshes, prefix + "_headlamps", lampMesh(m, true)),
              sharedMaterial("CarHeadLamp", {rgb(0xfff6d8), {0.35f, 0.33f, 0.25f, 1.f}}), &meshes);
  addRenderer(makeChild(s, shell, "TailLamps"), sharedMesh(meshes, prefix + "_taillamps", lampMesh(m, false)),
              sharedMaterial("CarTailLamp", {rgb(0xb01010), {0.3f, 0.02f, 0.02f, 1.f}}), &meshes);

  // Physics wheels and the meshes they spin.
  SceneObject& wheels = makeChild(s, car, "WheelsCollider");
  auto tyre = primitiveMesh("cylinder");
  auto rubber = sharedMaterial("CarTyre", {rgb(0x1b1b1d)});
  std::vector<engine::Transform*> spun;
  // The physics wheel is mounted above the axle by 0.6 of the suspension length, which leaves the
  // spring room to work. The visible wheel below sits at exactly one radius, so its tyre touches
  // the ground.
  const float mountY = t.wheelRadius + t.suspensionLength * 0.6f;
  const char* names[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
  for (int i = 0; i < 4; ++i) {
    // Odd indices are on the right and the first two at the front, which has to match the order in
    // names: i = 1 gives +x and +z, FrontRight.
    const float x = (i % 2 ? 0.5f : -0.5f) * m.track, z = (i < 2 ? 0.5f : -0.5f) * m.wheelbase;
    SceneObject& w = makeChild(s, wheels, names[i], {x, mountY, z});
    auto& wheel = w.addComponent<engine::Wheel>();
    wheel.radius = t.wheelRadius;
    wheel.suspensionLength = t.suspensionLength;
    wheel.suspensionStiffness = 9000.f;
    wheel.suspensionDamping = 900.f;
    wheel.mass = 8.f;
    // Spun about its own x axis (the axle); the cylinder inside lies along it.
    SceneObject& spin = makeChild(s, car, std::string(names[i]) + "Mesh", {x, t.wheelRadius, z});
    // The quarter turn and the scale sit on this inner object. The outer one keeps a plain x axis,
    // so it can be turned about the axle without disturbing the tilt.
    SceneObject& mesh = makeChild(s, spin, "Tyre", Vec3(0.f), {0.f, 0.f, 90.f});
    mesh.transform().setLocalScale({t.wheelRadius * 2.f, 0.2f, t.wheelRadius * 2.f});
    addRenderer(mesh, tyre, rubber, &meshes);
    spun.push_back(&spin.transform());
  }

  auto& v = car.addComponent<TrafficSystemVehicle>();
  // The list holds the visible wheels in the order of names, front pair first.
  v.listOfWheels = spun;
  v.nextWaypoint = target;
  v.arrivalDistance = t.arrivalDistance;
  v.maxSpeed = t.maxSpeed;
  v.motorTorque = t.motorTorque;
  v.rotationSpeed = t.rotationSpeed;
  v.mesheRenderer = &bodyRenderer;
  auto& colourPick = car.addComponent<CarColor>();
  colourPick.listOfMaterial = paints();
  colourPick.meshRenderer = &bodyRenderer;

  // Heard from where it is: its engine, and its horn for a bus in the way.
  auto& engineSound = car.addComponent<engine::AudioSource>();
  engineSound.clip = sounds::clip(sounds::kCarEngine);
  engineSound.loop = true;
  engineSound.volume = 0.45f;
  engineSound.placed = true;
  engineSound.minDistance = 4.f;
  engineSound.maxDistance = 90.f;
  auto& hornSound = car.addComponent<engine::AudioSource>();
  hornSound.clip = sounds::clip(sounds::kCarHorn);
  hornSound.volume = 0.7f;
  hornSound.placed = true;
  hornSound.minDistance = 6.f;
  hornSound.maxDistance = 160.f;
  auto& carSound = car.addComponent<CarSound>();
  // Two audio sources sit on the same object, so CarSound is told which is which and need not
  // search by type. The horn is not set to loop and carries further than the engine, 160 against
  // 90.
  carSound.engineSource = &engineSound;
  carSound.hornSource = &hornSound;
  return v;
}

// Returns indices into c.waypoints, at most count of them, and fewer when the city has too few
// suitable lanes.
std::vector<int> spawnWaypoints(const CityLayout& c, int count) {
  // Places a car may not start at: stops, stopping areas, the garage gate.
  std::vector<Vec3> avoid;
  for (const auto& st : c.stops) avoid.push_back(c.waypoints[st.waypoint].pos);
  for (const auto& l : c.lights) avoid.push_back(l.stoppingArea.centre);
  avoid.push_back(c.garage.gate.pos);
  std::vector<int> candidates;
  for (const Lane& lane : c.lanes) {
    // The middle of the lane: away from both junctions.
    if (lane.waypoints.size() < 5) continue;
    // With the minimum of five waypoints this is index 2, two away from either end. The test on
    // next matters to buildTraffic, which uses it as an index without checking again.
    const int w = lane.waypoints[lane.waypoints.size() / 2];
    if (c.waypoints[w].next < 0 || nearAny(c.waypoints[w].pos, avoid, 45.f)) continue;
    candidates.push_back(w);
  }
  // Farthest-point picks from the first: spread over the whole city, same every build.
  std::vector<int> picked;
  // gap holds each candidate's distance to the nearest place picked so far. The huge start value
  // makes the first pick set every entry.
  std::vector<float> gap(candidates.size(), 1e30f);
  size_t next = 0;
  while (!candidates.empty() && int(picked.size()) < count) {
    const Vec3 at = c.waypoints[candidates[next]].pos;
    picked.push_back(candidates[next]);
    float best = -1.f;
    for (size_t i = 0; i < candidates.size(); ++i) {
      gap[i] = std::min(gap[i], distanceXZ(c.waypoints[candidates[i]].pos, at));
      // The strict comparison gives a tie to the earlier lane, which keeps the result repeatable.
      // With candidates at 0, 10 and 100 on a line, the picks are 0, then 100, then 10.
      if (gap[i] > best) best = gap[i], next = i;
    }
    // Picked places have a gap of 0, so a best of 0 means that no new place is left. Without this
    // stop the loop would pick the same spots again and stack cars on each other.
    if (best <= 0.f) break;
  }
  return picked;
}

std::vector<TrafficSystemVehicle*> buildTraffic(engine::Scene& s, const CityLayout& c, const CityScene& city,
                                                MeshList& meshes) {
  SceneObject& root = s.createObject("Traffic");
  std::vector<TrafficSystemVehicle*> cars;
  const auto& models = carModels();
  const std::vector<int> spots = spawnWaypoints(c, kTrafficCars);
  for (size_t i = 0; i < spots.size(); ++i) {
    const LaneWaypoint& w = c.waypoints[spots[i]];
    const Vec3 ahead = c.waypoints[w.next].pos;
    const Vec2 d{ahead.x - w.pos.x, ahead.z - w.pos.z};
    // Yaw 0 faces +Z, so x comes first in atan2: a next waypoint straight along +X gives 90
    // degrees. d.y holds the z difference.
    const Pose pose{w.pos, glm::degrees(std::atan2(d.x, d.y))};
    // Steps of 3 visit all eight paints before repeating: 0, 3, 6, 1, 4, 7, 2, 5. Adding i / 8
    // shifts the next round by one, so car 8 gets paint 1 and not 0 again.
    const int colour = int((i * 3 + i / kCarColours) % kCarColours);
    cars.push_back(&buildCar(s, root.transform(), models[i % models.size()], colour, int(i + 1), pose,
                             city.waypoints[size_t(w.next)], meshes));
  }
  return cars;
}

}  // namespace content
