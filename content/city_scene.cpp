/*
 * Builds the playable scene from a finished layout: buildCityScene runs the helpers in turn, and
 * they pass results on through one CityScene. The road graph goes first because bus stops and bus
 * lines look up its waypoint pointers by layout id. Layout poses are in world space, so objects
 * are placed by world pose even when they hang under a parent. Meshes and materials are registered
 * with the engine's resources by name, so several renderers can refer to one asset.
 */
#include "content/city_scene.hpp"

#include <cmath>

#include "content/city_edge.hpp"
#include "content/city_mesh.hpp"
#include "content/map_picture.hpp"
#include "engine/engine.hpp"
#include "engine/resources.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/lighting.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "play/game_layers.hpp"
#include "road/bus_line_controller.hpp"
#include "road/bus_stop.hpp"
#include "road/waypoint.hpp"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec3;

// Yaw is in degrees about the vertical axis. In the layout's poses 0 faces +z and 90 faces +x, as
// yawOf computes them.
engine::Quat yawRotation(float yaw) { return engine::quatFromEuler({0.f, yaw, 0.f}); }

// Parents the object first and then sets its world pose, so a layout pose can be passed unchanged
// whatever the parent's own position is.
SceneObject& child(engine::Scene& s, SceneObject& parent, const std::string& name, const Pose& world) {
  SceneObject& o = s.createObject(name, &parent.transform());
  o.transform().setPositionAndRotation(world.pos, yawRotation(world.yaw));
  return o;
}

// Takes the full size, while the layout's boxes hold half extents; callers with a Box must pass
// half * 2. The centre is relative to the object.
engine::BoxCollider& trigger(SceneObject& o, Vec3 size, Vec3 centre) {
  auto& b = o.addComponent<engine::BoxCollider>();
  b.isTrigger = true;
  b.size = size;
  b.center = centre;
  return b;
}

// The resource key is "City" plus the surface's name, so callers asking for the same surface ask
// for the same material. Changing what is returned would affect its other users; clone it first,
// as busStops does for the lit sign.
std::shared_ptr<engine::Material> material(Surface s) {
  const std::string name = std::string("City") + surfaceName(s);
  auto made = engine::Engine::get().resources().shared("material", name, [&]() -> std::shared_ptr<void> {
    auto m = std::make_shared<engine::Material>();
    m->name = name;
    m->color = surfaceColor(s);
    return m;
  });
  return std::static_pointer_cast<engine::Material>(made);
}

// Plain white: the city's tile meshes carry each surface's colour in their vertices.
std::shared_ptr<engine::Material> sceneryMaterial() {
  // Sets no colour on purpose: a tint here would be mixed into the vertex colours of the whole
  // city.
  auto made = engine::Engine::get().resources().shared("material", "CityScenery", [] {
    auto m = std::make_shared<engine::Material>();
    m->name = "CityScenery";
    return std::shared_ptr<void>(m);
  });
  return std::static_pointer_cast<engine::Material>(made);
}

// The mesh needs its final name before it gets here, because that name is its resource key. The
// pointer is moved into out.meshes last, after the registration, the renderer and the triangle
// count have used it.
void addMesh(CityScene& out, SceneObject& o, std::shared_ptr<engine::Mesh> mesh,
             std::shared_ptr<engine::Material> m, bool isStatic) {
  mesh->changed();
  engine::Engine::get().resources().shared("mesh", mesh->name, [&] { return std::shared_ptr<void>(mesh); });
  auto& r = o.addComponent<engine::MeshRenderer>();
  r.mesh = mesh;
  r.setMaterial(std::move(m));
  r.isStatic = isStatic;
  out.triangles += mesh->triangleCount();
  out.meshes.push_back(std::move(mesh));
}

// Makes one object per layout waypoint in layout order, so out.waypoints[id] is the component for
// layout id. The links wait for a second pass, since a waypoint can point to one with a higher id
// that does not exist yet during the first.
void roadGraph(engine::Scene& s, const CityLayout& c, CityScene& out) {
  SceneObject& ts = s.createObject("TrafficSystem");
  out.trafficSystem = &ts;
  for (size_t i = 0; i < c.waypoints.size(); ++i) {
    const auto& w = c.waypoints[i];
    SceneObject& o = s.createObject(Waypoint::nameForId(int(i)), &ts.transform());
    // The layout's 2D vectors keep world z in their y, hence heading.y in the third place.
    o.transform().setPositionAndRotation(w.pos, engine::lookRotation({w.heading.x, 0.f, w.heading.y}));
    o.setLayer(game_layers::kWaypoints);
    out.waypoints.push_back(&o.addComponent<Waypoint>());
    // 3 m high and centred at 1.5 m, so the trigger's underside rests at the waypoint's own
    // height.
    trigger(o, {2.5f, 3.f, 4.f}, {0.f, 1.5f, 0.f});
  }
  for (size_t i = 0; i < c.waypoints.size(); ++i) {
    const auto& w = c.waypoints[i];
    Waypoint& wp = *out.waypoints[i];
    // A negative id means there is no such link; the pointer is then left as the component
    // initialised it.
    if (w.next >= 0) wp.next = out.waypoints[w.next];
    if (w.left >= 0) wp.left = out.waypoints[w.left];
    if (w.right >= 0) wp.right = out.waypoints[w.right];
  }
}

void busStops(engine::Scene& s, const CityLayout& c, CityScene& out) {
  SceneObject& root = s.createObject("BusStops");
  // The stops share one sign mesh, built before the loop. It is registered and listed in
  // out.meshes with the first stop, so a layout without stops adds no unused asset.
  auto signMesh = std::make_shared<engine::Mesh>();
  {
    GeometryBuilder g;
    g.box({0, -0.5f, 0}, {0.6f, 0.08f}, 0.f, 0.f, 1.0f);
    g.box({0, -1.6f, 0}, {0.05f, 0.05f}, 0.f, 0.f, 1.1f, false);
    *signMesh = g.mesh();
    signMesh->name = "CityUpStopSign";
  }
  bool signMeshAdded = false;
  for (size_t i = 0; i < c.stops.size(); ++i) {
    const auto& site = c.stops[i];
    SceneObject& o = child(s, root, "BusStop_" + std::to_string(i), site.stop);
    auto& stop = o.addComponent<BusStop>();
    stop.busStopName = site.name;
    child(s, o, BusStop::kSpawnPointName, site.spawn);
    SceneObject& sign = child(s, o, BusStop::kUpStopSignName, Pose{site.signPos, site.stop.yaw});
    auto& r = sign.addComponent<engine::MeshRenderer>();
    r.mesh = signMesh;
    // Cloned before the emission is set, otherwise everything drawn with the plain StopSign
    // material would glow too.
    auto bright = material(Surface::StopSign)->clone();
    bright->name = "CityUpStopSignLit";
    bright->emission = {0.9f, 0.7f, 0.1f, 1.f};
    r.setMaterial(std::static_pointer_cast<engine::Material>(engine::Engine::get().resources().shared(
        "material", bright->name, [&] { return std::shared_ptr<void>(bright); })));
    if (!signMeshAdded) {
      engine::Engine::get().resources().shared("mesh", signMesh->name, [&] { return std::shared_ptr<void>(signMesh); });
      out.meshes.push_back(signMesh);
      signMeshAdded = true;
    }
    // Counted per stop although the mesh is shared, because the total measures what is drawn: ten
    // stops add ten signs' worth.
    out.triangles += signMesh->triangleCount();
    stop.stopSign = &sign;
    // The passenger spawner's volume and points; the spawner itself joins with the passengers.
    SceneObject& vol = child(s, o, "PassengerSpawner", Pose{site.passengerVolume.centre, site.passengerVolume.yaw});
    trigger(vol, site.passengerVolume.half * 2.f, {0.f, 0.f, 0.f});
    for (size_t k = 0; k < site.passengerPoints.size(); ++k)
      child(s, vol, "SpawnPoint" + std::to_string(k + 1), site.passengerPoints[k]);
    // Needs roadGraph to have run. The waypoint refers to the stop's object, while out.stops keeps
    // the component.
    out.waypoints[site.waypoint]->busStop = &o;
    out.stops.push_back(&stop);
  }
}

void busLines(engine::Scene& s, const CityLayout& c, CityScene& out) {
  SceneObject& o = s.createObject("BusLineController");
  auto& ctl = o.addComponent<BusLineController>();
  // Drops whatever entries the component starts with, so the controller ends up with exactly the
  // layout's lines in the layout's order.
  ctl.listOfBusLine.clear();
  for (const auto& l : c.lines) {
    BusLine line;
    line.color = l.color;
    // Type and difficulty are carried over by number, so the layout's enums and the game's must
    // keep the same order of values.
    line.lineType = LineType(int(l.type));
    line.lineDifficulty = LineDifficulty(int(l.difficulty));
    line.listOfWaypoints.clear();
    for (int w : l.waypoints) line.listOfWaypoints.emplace_back(out.waypoints[w]);
    // Runs once the waypoint list is filled, as the metrics are worked out from the line passed
    // in, and before the line is moved into the controller.
    computeBusLineMetrics(line);
    ctl.listOfBusLine.push_back(std::move(line));
  }
  out.lines = &ctl;
}

void trafficLights(engine::Scene& s, const CityLayout& c, CityScene& out) {
  SceneObject& root = s.createObject("TrafficLights");
  // The shared primitive, as scene files name it.
  auto lamp = std::static_pointer_cast<engine::Mesh>(engine::Engine::get().resources().shared(
      "mesh", "primitive:sphere", [] { return std::shared_ptr<void>(engine::Mesh::primitive("sphere")); }));
  for (size_t i = 0; i < c.lights.size(); ++i) {
    const auto& l = c.lights[i];
    SceneObject& o = child(s, root, "TrafficLight_" + std::to_string(i), l.pole);
    // The stopping area in front of the line, where waiting cars register.
    SceneObject& area = child(s, o, "StoppingArea", Pose{l.stoppingArea.centre, l.stoppingArea.yaw});
    trigger(area, l.stoppingArea.half * 2.f, {0.f, 0.f, 0.f});
    const char* names[3] = {"LampRed", "LampYellow", "LampGreen"};
    for (int k = 0; k < 3; ++k) {
      SceneObject& lo = s.createObject(names[k], &o.transform());
      // Red, yellow and green hang at 3.6, 3.15 and 2.7 m. The 0.15 m forward offset is local, so
      // it follows the pole, which faces the oncoming lane.
      lo.transform().setLocalPosition({0.f, 3.6f - 0.45f * float(k), 0.15f});
      lo.transform().setLocalScale(Vec3(0.35f));
      auto& r = lo.addComponent<engine::MeshRenderer>();
      r.mesh = lamp;
      r.setMaterial(material(Surface::Pole));
      // The sphere is a built-in primitive, so it adds to the triangle total but not to
      // out.meshes, which lists the meshes made for this scene.
      out.triangles += lamp->triangleCount();
    }
  }
}

void physicsGround(engine::Scene& s, const CityLayout& c) {
  // Solid land in strips that stop at the water line, so the sea is a drop. One
  // static triangle mesh of 100 m × 50 m quads: wheel rays against long boxes come
  // back tens of centimetres off, and the buses bounce.
  SceneObject& root = s.createObject("Ground");
  SceneObject& land = s.createObject("Land", &root.transform());
  land.setLayer(game_layers::kGround);
  auto& mesh = land.addComponent<engine::MeshCollider>();
  const float step = 50.f, tile = 100.f, x0 = MapFrame::minX() - 200.f;
  for (float z = MapFrame::minZ() - 200.f; z < MapFrame::maxZ() + 200.f; z += step) {
    // The strip has a straight edge while the coast curves, so it ends at the more inland of the
    // two water lines at its ends. With 1700 at one end and 1710 at the other, the land stops at
    // 1700.
    const float coast = std::min(c.coast.x(z), c.coast.x(z + step));
    for (float x = x0; x < coast; x += tile) {
      // The last quad of a strip is cut to the coast: starting at 1650 with the coast at 1700, it
      // is 50 m wide instead of 100.
      const float x1 = std::min(x + tile, coast);
      const int base = static_cast<int>(mesh.vertices.size());
      // Each quad brings its own four corners, and both triangles are wound so that their normals
      // point up. Reversing the index order would turn the ground face down.
      mesh.vertices.insert(mesh.vertices.end(), {{x, 0.f, z}, {x, 0.f, z + step}, {x1, 0.f, z + step}, {x1, 0.f, z}});
      mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  }
  SceneObject& sea = s.createObject("Ocean");
  // The trigger is 25 m high and centred 15 m below the water level, so its top lies 2.5 m under
  // the surface: something has to sink before it touches it.
  sea.transform().setPosition({MapFrame::maxX() + 100.f, c.coast.waterLevel - 15.f, 125.f});
  // The farthest inland the sine coast can reach. The width below is twice the distance from here
  // to the box's centre, which puts the western face exactly on this line.
  float west = c.coast.baseX - c.coast.amplitude;
  trigger(sea, {2.f * (MapFrame::maxX() + 100.f - west), 25.f, 5200.f}, {0.f, 0.f, 0.f});
}

void scenery(engine::Scene& s, const CityLayout& c, CityScene& out) {
  SceneObject& city = s.createObject("City");
  auto geometry = buildCityGeometry(c);
  // One mesh per tile with its surfaces' colours in the vertices: one file to
  // load and one renderer per tile instead of one per surface.
  std::map<int, engine::Mesh> tiles;
  for (auto& [key, g] : geometry) {
    if (g.empty()) continue;
    auto [tile, surface] = key;
    engine::Mesh& m = tiles[tile];
    const engine::Mesh& part = g.mesh();
    // Must be read before the vertices are appended, since the part's indices count from its own
    // zero. If the tile already holds 24 vertices, the part's index 3 becomes 27.
    const auto base = static_cast<uint32_t>(m.positions.size());
    m.positions.insert(m.positions.end(), part.positions.begin(), part.positions.end());
    m.normals.insert(m.normals.end(), part.normals.begin(), part.normals.end());
    // One colour per appended vertex keeps positions, normals and colours the same length.
    m.colors.insert(m.colors.end(), part.positions.size(), engine::Rgba8::fromColor(surfaceColor(surface)));
    for (uint32_t i : part.indices) m.indices.push_back(base + i);
  }
  for (auto& [tile, m] : tiles) {
    SceneObject& o = s.createObject("Tile_" + std::to_string(tile), &city.transform());
    auto mesh = std::make_shared<engine::Mesh>(std::move(m));
    mesh->name = "city/" + std::to_string(tile);
    addMesh(out, o, std::move(mesh), sceneryMaterial(), true);
  }
}

void lighting(engine::Scene& s) {
  SceneObject& sun = s.createObject("Sun");
  // Late afternoon: low from the south-west.
  sun.transform().setRotation(engine::quatFromEuler({32.f, 50.f, 0.f}));
  auto& l = sun.addComponent<engine::DirectionalLight>();
  l.color = {1.f, 0.9f, 0.74f, 1.f};
  l.intensity = 1.05f;
  auto& env = s.createObject("Environment").addComponent<engine::SceneLighting>();
  env.ambientColor = {0.45f, 0.47f, 0.55f, 1.f};
  env.fog = true;
  env.fogColor = {0.80f, 0.80f, 0.80f, 1.f};
  env.fogStart = 160.f;
  env.fogEnd = 650.f;
  env.skyTopColor = {0.33f, 0.53f, 0.80f, 1.f};
  env.skyHorizonColor = {0.90f, 0.84f, 0.74f, 1.f};
}

void garageArea(engine::Scene& s, const CityLayout& c, CityScene& out) {
  SceneObject& g = s.createObject("Garage");
  // Stands at the middle of the area, for the planned rectangle at (-1985, 0, -742.5). The poses
  // below are world poses, so this position does not shift them.
  g.transform().setPosition(Vec3(c.garage.area.centre().x, 0.f, c.garage.area.centre().y));
  child(s, g, "Gate", c.garage.gate);
  child(s, g, "Showcase", c.garage.showcase);
  child(s, g, "MenuCameraPose", c.garage.menuCamera);
  SceneObject& bays = s.createObject("Bays", &g.transform());
  // Names count from 1 while the layout counts from 0: bays[0] becomes "Bay1" and the twelfth
  // "Bay12".
  for (size_t i = 0; i < c.garage.bays.size(); ++i) child(s, bays, "Bay" + std::to_string(i + 1), c.garage.bays[i]);
  out.garage = &g;
}

}  // namespace

// Draws the three pictures anew on each call, so keep the result rather than calling again for the
// same layout.
MapTextures makeMapTextures(const CityLayout& c) {
  MapTextures t;
  t.map = std::make_shared<engine::Texture>(drawCityMap(c));
  t.stopIcon = std::make_shared<engine::Texture>(drawStopIcon());
  t.stopDoneIcon = std::make_shared<engine::Texture>(drawStopDoneIcon());
  return t;
}

// The layout must be complete, with graph, stops, lines and lights in place. roadGraph has to stay
// ahead of busStops and busLines, which index out.waypoints without a check.
CityScene buildCityScene(engine::Scene& scene, const CityLayout& c) {
  CityScene out;
  roadGraph(scene, c, out);
  busStops(scene, c, out);
  busLines(scene, c, out);
  trafficLights(scene, c, out);
  physicsGround(scene, c);
  solidCity(scene, c);
  scenery(scene, c, out);
  lighting(scene);
  garageArea(scene, c, out);
  return out;
}

}  // namespace content
