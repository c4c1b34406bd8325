// Traffic lights' controllers and lamps, stop signs, and the sea's trigger.
#include <algorithm>
#include <cmath>

#include "content/traffic_content.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "play/city_sounds.hpp"
#include "play/game_sounds.hpp"
#include "play/ocean_trigger.hpp"
#include "play/stop_sign_trigger.hpp"
#include "play/trafic_light_controller.hpp"

namespace content {
namespace {

using engine::SceneObject;
using Status = TraficLightController::TraficLightStatus;

// Vec2 holds ground coordinates, with its y standing for world z. Yaw is measured from +Z towards
// +X: {0, 1} gives 0° and {1, 0} gives 90°.
float yawOf(Vec2 d) { return glm::degrees(std::atan2(d.x, d.y)); }
// A heading of +Z, {0, 1}, has {1, 0}, that is +X, on its right.
Vec2 rightOf(Vec2 d) { return {d.y, -d.x}; }
Vec3 at(Vec2 p, float y = 0.f) { return {p.x, y, p.y}; }
Vec2 xz(const Vec3& p) { return {p.x, p.z}; }

struct LampLooks {
  std::shared_ptr<engine::Material> red, yellow, green, off;
};
// The values fill LampLooks by position, so their order must stay red, yellow, green, off.
LampLooks lampLooks() {
  return {sharedMaterial("TrafficLampRed", {rgb(0xff2a1a), {1.f, 0.12f, 0.06f, 1.f}}),
          sharedMaterial("TrafficLampYellow", {rgb(0xffbf1f), {1.f, 0.68f, 0.08f, 1.f}}),
          sharedMaterial("TrafficLampGreen", {rgb(0x2bff6a), {0.1f, 1.f, 0.35f, 1.f}}),
          sharedMaterial("TrafficLampOff", {rgb(0x23262a)})};
}

// Adds behaviour to poles that are already in the scene and creates none, so it has to run after
// they are placed. A pole or stopping area that cannot be found is passed over without a message.
void lights(engine::Scene& s, const CityLayout& c) {
  SceneObject* root = s.findObject("TrafficLights", true);
  if (!root) return;
  const LampLooks look = lampLooks();
  for (size_t i = 0; i < c.lights.size(); ++i) {
    // The index in c.lights is also the number in the pole's name; the start phase read below
    // belongs to the right pole only while both keep the same order.
    engine::Transform* pole = root->transform().findChild("TrafficLight_" + std::to_string(i));
    engine::Transform* area = pole ? pole->findChild("StoppingArea") : nullptr;
    if (!area) continue;
    auto& l = area->object().addComponent<TraficLightController>();
    // The same time for every light, as checkLights demands of crossing approaches. By the cycle
    // that check uses, it means 15 s red, 13 s green and 2 s yellow.
    l.traficLightTime = 15.f;
    // Approaches of one crossing start opposite: red–green–yellow against green–yellow–red.
    l.nextStatus = c.lights[i].startStatus == 0 ? Status::red : Status::green;
    l.currentStatus = l.nextStatus;
    l.materialRedLight = look.red;
    l.materialYellowLight = look.yellow;
    l.materialGreenLight = look.green;
    l.materialLightOff = look.off;
    // The order matters: k = 0 is treated as red and k = 2 as green below, and listOfLights is
    // filled in this same order.
    const char* names[3] = {"LampRed", "LampYellow", "LampGreen"};
    for (int k = 0; k < 3; ++k) {
      engine::Transform* lamp = pole->findChild(names[k]);
      auto* r = lamp ? lamp->object().component<engine::MeshRenderer>() : nullptr;
      // Added even when the lamp was not found, so the list keeps three slots and the later lamps
      // keep their places; checkLights reports the empty one.
      l.listOfLights.emplace_back(r);
      if (!r) continue;
      // The look before the first change: the phase it starts with.
      const bool litNow = (k == 0 && l.nextStatus == Status::red) || (k == 2 && l.nextStatus == Status::green);
      // A light starts on red or green, so the yellow lamp gets the unlit look here.
      r->setMaterial(litNow ? (k == 0 ? look.red : look.green) : look.off);
    }
    // The walk signal on the pole pips while the cars wait.
    auto& pip = pole->object().addComponent<engine::AudioSource>();
    pip.clip = sounds::clip(sounds::kCrossingBeep);
    pip.volume = 0.35f;
    pip.placed = true;
    pip.minDistance = 3.f;
    pip.maxDistance = 35.f;
    auto& walk = pole->object().addComponent<CrossingBeep>();
    walk.light = &l;
    walk.beep = &pip;
  }
}

std::shared_ptr<engine::Mesh> stopSignMesh(MeshList& meshes) {
  GeometryBuilder g;
  // Post, and an octagonal plate facing +Z (the drivers coming up to it) with a white band.
  g.box({0.f, 0.f, 0.f}, {0.04f, 0.04f}, 0.f, 0.f, 2.1f);
  const float r = 0.38f, y = 2.45f, z = 0.06f;
  for (int k = 0; k < 8; ++k) {
    // Starting at 22.5° puts the corners either side of the vertical, at 67.5° and 112.5° for
    // instance, so the plate has a flat edge on top instead of a point.
    const float a0 = glm::radians(22.5f + 45.f * float(k)), a1 = glm::radians(22.5f + 45.f * float(k + 1));
    const Vec3 p0{r * std::cos(a0), y + r * std::sin(a0), z}, p1{r * std::cos(a1), y + r * std::sin(a1), z};
    // The two triangles have opposite corner orders, so they face opposite ways; the second lies
    // 0.02 behind and forms the back of the plate.
    g.triangle({0.f, y, z}, p1, p0);
    g.triangle({0.f, y, z - 0.02f}, p0 - Vec3(0.f, 0.f, 0.02f), p1 - Vec3(0.f, 0.f, 0.02f));
  }
  engine::Mesh m = g.mesh();
  // The band in white over the red plate: vertex colours on a white material.
  m.colors.assign(m.positions.size(), engine::Rgba8::fromColor(rgb(0xc8102e)));
  for (size_t i = 0; i < m.positions.size(); ++i)
    if (m.positions[i].y < 2.1f) m.colors[i] = engine::Rgba8::fromColor(rgb(0x8a8f96));
  GeometryBuilder band;
  // Set 0.01 in front of the plate, because two surfaces at the same depth would flicker.
  band.quad({-0.27f, y - 0.07f, z + 0.01f}, {-0.27f, y + 0.07f, z + 0.01f}, {0.27f, y + 0.07f, z + 0.01f},
            {0.27f, y - 0.07f, z + 0.01f});
  const engine::Mesh& b = band.mesh();
  // Must be taken before the band's vertices are appended. The band's indices count from 0, so if
  // the mesh already had 100 vertices, index 2 would have to become 102.
  const auto base = static_cast<uint32_t>(m.positions.size());
  m.positions.insert(m.positions.end(), b.positions.begin(), b.positions.end());
  m.normals.insert(m.normals.end(), b.normals.begin(), b.normals.end());
  // Positions, normals and colours grow by the same number, as every vertex needs one of each.
  m.colors.insert(m.colors.end(), b.positions.size(), engine::Rgba8::fromColor(rgb(0xffffff)));
  for (uint32_t i : b.indices) m.indices.push_back(base + i);
  return sharedMesh(meshes, "traffic/stop_sign", std::move(m));
}

// Only two ranks exist: streets are 0 and every other kind of road is 1.
int roadRank(RoadKind k) { return k == RoadKind::Street ? 0 : 1; }

// Every approach of a junction without lights gets a sign, except those of the
// main road where a street meets it: the street gives way.
void stopSigns(engine::Scene& s, const CityLayout& c, MeshList& meshes) {
  SceneObject& root = s.createObject("StopSigns");
  // One mesh and one material serve all the signs.
  auto mesh = stopSignMesh(meshes);
  auto white = sharedMaterial("TrafficSignPaint", {rgb(0xffffff)});
  int count = 0;
  for (size_t n = 0; n < c.junctions.size(); ++n) {
    const Junction& j = c.junctions[n];
    // Fewer than three edges means a bend or a dead end, where nobody has to give way.
    if (j.trafficLights || j.edges.size() < 3) continue;
    int top = 0;
    for (int e : j.edges) top = std::max(top, roadRank(c.roads[c.edges[e].road].kind));
    for (int e : j.edges) {
      const RoadEdge& ed = c.edges[e];
      const Road& road = c.roads[ed.road];
      // Edges of the highest rank are skipped only if a lower one joins them. Two main roads and a
      // street leave a sign on the street alone; three streets (top = 0), or three main roads with
      // no street, get signs on all approaches.
      if (roadRank(road.kind) == top && top > 0 && std::any_of(j.edges.begin(), j.edges.end(), [&](int o) {
            return roadRank(c.roads[c.edges[o].road].kind) < top;
          }))
        continue;
      // A loop road has both ends at this junction, so the choice below could not tell which of
      // its lanes arrives.
      if (ed.a == ed.b) continue;
      // Picks the lane that runs towards this junction: from a to b if the junction is the edge's
      // b end, otherwise from b to a. A negative index means there is no such lane.
      const int lane = ed.b == int(n) ? ed.laneAB : ed.laneBA;
      if (lane < 0 || c.lanes[lane].waypoints.size() < 2) continue;
      const LaneWaypoint& last = c.waypoints[c.lanes[lane].waypoints.back()];
      const Vec2 h = last.heading, p = xz(last.pos);
      SceneObject& sign = s.createObject("StopSign_" + std::to_string(count++), &root.transform());
      // The lane point lies laneOffset from the road's middle, so this puts the sign 0.9 beyond
      // the edge. With a half width of 5 and an offset of 2.5 it stands 3.4 to the right of the
      // lane. The yaw of -h turns the plate towards arriving drivers.
      sign.transform().setPositionAndRotation(at(p + rightOf(h) * (road.halfWidth - road.laneOffset + 0.9f)),
                                              engine::quatFromEuler({0.f, yawOf(-h), 0.f}));
      auto& r = addRenderer(sign, mesh, white, &meshes);
      r.isStatic = true;
      // The last metres of the approach lane, up to the line; the notice comes on driving out.
      SceneObject& volume = s.createObject("StopSignVolume", &sign.transform());
      // Centred 5 back from the lane's end and 10 long, the volume reaches exactly to that end;
      // centred at 1.5 and 3 high, it stands on the ground. Its yaw follows the lane, opposite to
      // that of the sign it is parented to.
      volume.transform().setPositionAndRotation(at(p - h * 5.f, 1.5f), engine::quatFromEuler({0.f, yawOf(h), 0.f}));
      addTrigger(volume, {4.f, 3.f, 10.f});
      volume.addComponent<StopSignTrigger>();
    }
  }
}

// Adds only the component, and only once. The trigger collider that checkSea also asks for is not
// made here and has to come with the "Ocean" object.
void sea(engine::Scene& s) {
  if (SceneObject* o = s.findObject("Ocean", true))
    if (!o->component<OceanTrigger>()) o->addComponent<OceanTrigger>();
}

}  // namespace

// lights() and sea() look up objects by name and quietly do nothing without them, so the city must
// be built before this call.
void buildRoadRules(engine::Scene& s, const CityLayout& c, MeshList& meshes) {
  lights(s, c);
  stopSigns(s, c, meshes);
  sea(s);
}

}  // namespace content
