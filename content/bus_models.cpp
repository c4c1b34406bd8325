/*
 * Turns a BusLook into a complete bus in the scene: physics, visible shell, doors, lamps, boarding
 * points, cameras and sounds. buildBus runs the helpers in order, and they collect doors, lamps
 * and the seat count in one BuiltBus. An articulated bus gets a parent set holding the tractor, a
 * bellows link and a trailer, joined by two hinges. The trailer adds its doors and lamps to the
 * same lists, so the lamp and door controllers are filled only after it is built.
 */
#include "content/bus_models.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bus/door_controller.hpp"
#include "bus/driver_input.hpp"
#include "bus/lights_controller.hpp"
#include "bus/steering_wheel_controller.hpp"
#include "bus/trailer_controller.hpp"
#include "content/bus_models_body.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/hinge.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "play/call_passengers.hpp"
#include "play/game_layers.hpp"
#include "play/game_sounds.hpp"
#include "play/passenger_waypoint.hpp"
#include "vehicle/articulated_bus.hpp"
#include "vehicle/bus_physics_controller.hpp"
#include "vehicle/engine_sound.hpp"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec3;

// Local poses of the articulated set's rear sections, as the garage return puts them.
constexpr Vec3 kConectionLocal{0.02660655f, 1.697917f, -2.179948f};
constexpr Vec3 kTrailerLocal{0.02813694f, 1.697917f, -6.294816f};

// Pads with one zero for object names: 3 gives "03", 12 stays "12".
std::string twoDigits(int n) {
  const std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

MaterialLook paint(uint32_t hex) { return MaterialLook{rgb(hex)}; }

struct Looks {
  std::shared_ptr<engine::Material> body, accent, roof, glass, trim, seats, sign, tyre, doorGlass;
};

// Body, accent and roof take their colours from the look, so their material names carry the bus's
// name. The rest look the same on each bus and use fixed names; a colour that varies by bus must
// not go under a fixed name.
Looks looksFor(const BusLook& l) {
  const std::string n = vehiclePrefabName(l.id);
  Looks k;
  k.body = sharedMaterial("Bus_" + n + "_Body", paint(l.body));
  k.accent = sharedMaterial("Bus_" + n + "_Accent", paint(l.accent));
  k.roof = sharedMaterial("Bus_" + n + "_Roof", paint(l.roof));
  k.glass = busGlassMaterial();
  k.doorGlass = sharedMaterial("BusDoorGlass", MaterialLook{rgb(0x22323a, 0.7f), {0.f, 0.f, 0.f, 1.f}, true});
  k.trim = sharedMaterial("BusTrim", paint(0x2b2d31));
  k.seats = sharedMaterial("BusSeats", paint(0x3f5b86));
  k.sign = sharedMaterial("BusRouteDisplay", MaterialLook{rgb(0x3a2a00), {0.95f, 0.62f, 0.1f, 1.f}});
  k.tyre = sharedMaterial("BusTyre", paint(0x141414));
  return k;
}

// Meshes of one shell under `pivot`, named after the bus.
void shellRenderers(engine::Scene& s, SceneObject& pivot, const std::string& prefix, ShellParts& p,
                    const Looks& k, MeshList& meshes) {
  const std::pair<const char*, std::pair<GeometryBuilder*, std::shared_ptr<engine::Material>>> parts[] = {
      {"Body", {&p.body, k.body}},   {"Accent", {&p.accent, k.accent}}, {"Roof", {&p.roof, k.roof}},
      {"Trim", {&p.trim, k.trim}},   {"Seats", {&p.seats, k.seats}},    {"RouteDisplay", {&p.sign, k.sign}},
      {"Glass", {&p.glass, k.glass}},
  };
  for (const auto& [name, part] : parts) {
    // A shell without, say, seats gets no "Seats" child at all, so code looking up a part by name
    // must allow for its absence.
    if (part.first->empty()) continue;
    // The mesh is moved out, so treat the builders in p as spent after this call. p.seatPlaces is
    // not touched, and seatMarkers still reads it later. The prefix keeps a trailer's meshes apart
    // from its tractor's, as in "_Trailer_Body" against "_Body".
    auto mesh = sharedMesh(meshes, "bus/" + prefix + "_" + name, std::move(part.first->mesh()));
    addRenderer(makeChild(s, pivot, name), mesh, part.second, &meshes);
  }
}

// The body collider on a grandchild, so the boarding group is found from it.
void bodyCollider(engine::Scene& s, SceneObject& section, const Vec3& centre, const Vec3& size,
                  bool player = true) {
  SceneObject& holder = makeChild(s, section, "Colliders");
  SceneObject& body = makeChild(s, holder, "Body");
  // The tag goes on the object that holds the collider; the section itself is two parents up.
  if (player) body.setTag("Player");
  auto& b = body.addComponent<engine::BoxCollider>();
  b.center = centre;
  b.size = size;
}

// Makes one wheel object per tuning entry, numbered in the same order from Wheel0. Only the
// entry's position is used here; its other fields reach the controller through the tuning that
// driving() stores.
void wheels(engine::Scene& s, SceneObject& section, const vehicle::VehicleTuning& t, const Looks& k,
            MeshList& meshes) {
  SceneObject& group = makeChild(s, section, "WheelsCollider");
  auto cylinder = primitiveMesh("cylinder");
  for (size_t i = 0; i < t.wheels.size(); ++i) {
    SceneObject& w = makeChild(s, group, "Wheel" + std::to_string(i), t.wheels[i].position);
    w.addComponent<engine::Wheel>();
    // Hangs at the suspension's rest depth; turned so the cylinder's axis is the axle.
    SceneObject& m = makeChild(s, w, "WheelMesh", {0.f, -t.suspensionLength * 0.7f, 0.f}, {0.f, 0.f, 90.f});
    // Scale applies before the 90 degree turn, so y is the tyre's width along the axle, while x
    // and z give the diameter: a radius of 0.5 makes 1.0 by 0.16 by 1.0.
    m.transform().setLocalScale({t.wheelRadius * 2.f, 0.16f, t.wheelRadius * 2.f});
    addRenderer(m, cylinder, k.tyre, &meshes);
  }
}

// Door leaves: "01" hinged at the door's front edge, "02" at its rear edge, both
// swinging outwards.
void doorLeaves(engine::Scene& s, SceneObject& pivot, const ShellSpec& sh, const char* prefix, const Looks& k,
                MeshList& meshes, std::vector<engine::Transform*>& out) {
  auto box = primitiveMesh("box");
  const float x = sh.width * 0.5f - 0.03f;
  // The leaf ends 2 m above the floor or 0.44 below the shell's height, whichever is lower. With a
  // floor at 0.35 and a height of 3.0 that is min(2.35, 2.56) = 2.35.
  const float top = std::min(sh.floorY + 2.0f, sh.height - 0.32f - 0.12f), bottom = sh.clearance;
  const float half = sh.doorWidth * 0.5f;
  const char* names[] = {"Front", "Middle", "Rear", "Fourth"};
  // The limit of 4 matches the names array; a fifth door would read past its end, so it gets no
  // leaves here.
  for (size_t i = 0; i < sh.doorZ.size() && i < 4; ++i) {
    const float z = sh.doorZ[i];
    for (int leaf : {1, 2}) {
      // For a door at z 4 and 1.2 wide, leaf 1 hinges at 4.6 with its panel centred at 4.3, and
      // leaf 2 hinges at 3.4 with its panel at 3.7. Each panel is 0.58 long, leaving a 0.02 gap
      // where they meet.
      const float hinge = leaf == 1 ? z + half : z - half;
      const std::string name = std::string(prefix) + names[i] + "Door" + twoDigits(leaf);
      SceneObject& o = makeChild(s, pivot, name, {x, 0.f, hinge});
      SceneObject& panel = makeChild(s, o, "Leaf", {0.f, (bottom + top) * 0.5f, (leaf == 1 ? -1.f : 1.f) * half * 0.5f});
      panel.transform().setLocalScale({0.05f, top - bottom, half - 0.02f});
      addRenderer(panel, box, k.doorGlass, &meshes);
      // The list gets the hinge object, not the panel, because turning the hinge swings the offset
      // panel about the door's edge. Leaves go in as pairs, 01 then 02, door by door, with the
      // trailer's after the tractor's.
      out.push_back(&o.transform());
    }
  }
}

// Lamps: (group, name, position, size, dark look).
void lamps(engine::Scene& s, SceneObject& lights, const ShellSpec& sh, bool front, bool back, BuiltBus& out,
           MeshList& meshes) {
  auto box = primitiveMesh("box");
  const float hw = sh.width * 0.5f;
  const auto head = sharedMaterial("LampHeadOff", paint(0xd9d6c8));
  const auto tail = sharedMaterial("LampTailOff", paint(0x6e1414));
  const auto brake = sharedMaterial("LampBrakeOff", paint(0x8a1c1c));
  // Dark enough beside the lit white that a reversing bus is told apart at a glance.
  const auto reverse = sharedMaterial("LampReverseOff", paint(0x7c7f84));
  const auto amber = sharedMaterial("LampIndicatorOff", paint(0xa8640a));
  // Adds one box in its dark material and records it in the given group. Left and right lamps
  // share the same material, so a single lamp is lit by giving it another material, not by editing
  // this one.
  auto lamp = [&](std::vector<SceneObject*>& group, const std::string& name, Vec3 pos, Vec3 size,
                  const std::shared_ptr<engine::Material>& m) {
    SceneObject& o = makeChild(s, lights, name, pos);
    o.transform().setLocalScale(size);
    addRenderer(o, box, m, &meshes);
    group.push_back(&o);
  };
  for (int side : {-1, 1}) {
    const char* lr = side < 0 ? "Left" : "Right";
    // A reference into out, so separate calls for tractor and trailer extend the same list. Each
    // side ends up with front, side and back indicators, on a rigid bus and an articulated one
    // alike.
    auto& indicators = side < 0 ? out.indicatorLeft : out.indicatorRight;
    if (front) {
      // With a depth of 0.04, a centre 0.02 ahead puts the lamp's back face on the shell's front
      // instead of sinking half the lamp into it.
      const float z = sh.z1 + 0.02f;
      lamp(out.frontNight, std::string("HeadLamp") + lr, {(hw - 0.4f) * float(side), 0.8f, z}, {0.42f, 0.2f, 0.04f}, head);
      lamp(indicators, std::string("IndicatorFront") + lr, {(hw - 0.1f) * float(side), 0.8f, z}, {0.14f, 0.16f, 0.04f}, amber);
      lamp(indicators, std::string("IndicatorSide") + lr, {(hw + 0.01f) * float(side), 0.95f, sh.z1 - 1.2f}, {0.03f, 0.1f, 0.22f}, amber);
    }
    if (back) {
      const float z = sh.z0 - 0.03f;
      // The stack leaves 0.06 between lamps: tail from 0.94 to 1.16, brake from 1.22 to 1.42,
      // indicator from 1.48 to 1.64. The reverse lamp sits inboard of the tail lamp, 0.1 away.
      // Keep the gaps when resizing, or neighbours merge.
      lamp(out.backNight, std::string("TailLamp") + lr, {(hw - 0.22f) * float(side), 1.05f, z}, {0.26f, 0.22f, 0.04f}, tail);
      lamp(out.brake, std::string("BrakeLamp") + lr, {(hw - 0.22f) * float(side), 1.32f, z}, {0.26f, 0.2f, 0.04f}, brake);
      lamp(out.rear, std::string("ReverseLamp") + lr, {(hw - 0.55f) * float(side), 1.05f, z}, {0.2f, 0.16f, 0.04f}, reverse);
      lamp(indicators, std::string("IndicatorBack") + lr, {(hw - 0.22f) * float(side), 1.56f, z}, {0.26f, 0.16f, 0.04f}, amber);
    }
  }
}

// The lamps' controller on "Lights", over every group of the bus (an articulated
// bus's rear lamps sit on its trailer).
void lampController(SceneObject& lights, const BuiltBus& b) {
  auto& c = lights.addComponent<LightsController>();
  // Copies a group as it stands now. Lamps added to the BuiltBus afterwards would not reach the
  // controller, hence the late call in buildBus.
  auto refs = [](const std::vector<SceneObject*>& group) {
    LightsController::Lamps out;
    for (SceneObject* o : group) out.emplace_back(o);
    return out;
  };
  c.listOfDirectionalLightLeft = refs(b.indicatorLeft);
  c.listOfDirectionalLightRight = refs(b.indicatorRight);
  c.listOfFrontNightLight = refs(b.frontNight);
  c.listOfBackNightLight = refs(b.backNight);
  c.listOfRearLight = refs(b.rear);
  c.listOfBrakeLight = refs(b.brake);
  const LampMaterials m = lampMaterials();
  c.materialDirecionalLight = m.indicator;
  c.materialFrontNightLight = m.frontNight;
  c.materialBackNightLight = m.backNight;
  c.materialRearLight = m.rear;
  c.materialBrakeLight = m.brake;
}

// Lays the four steps of boardingPath out as trigger volumes under the section. yOffset lowers the
// group when the section's origin is above the tractor's, as on the trailer; the path itself is
// measured from the tractor's origin height.
void boardingGroup(engine::Scene& s, SceneObject& section, const BusLook& look, float doorZ, float yOffset) {
  SceneObject& group = makeChild(s, section, "PassengerWaypoints", {0.f, yOffset, 0.f});
  const BoardingPath path = boardingPath(look, doorZ, look.width * 0.5f);
  for (int i = 0; i < 4; ++i) {
    SceneObject& w = makeChild(s, group, "Waypoint" + twoDigits(i + 1), path.points[i]);
    w.setLayer(game_layers::kBoarding);
    // All volumes are 2.4 high, so the centre is 0.8 up and each reaches from 0.4 below its point
    // to 2.0 above it.
    addTrigger(w, path.volumeSize[i], {0.f, path.volumeSize[i].y * 0.5f - 0.4f, 0.f});
    // Waypoint01 gets 1, the zero-based index of Waypoint02. Waypoint04 gets 4, one past the last
    // point.
    w.addComponent<PassengerWaypoint>().nextIndex = i + 1;
  }
}

// Adds the camera poses as children of the bus, so they move with it. The look must have at least
// one door, since the boarding view is placed from the first.
void viewpoints(engine::Scene& s, SceneObject& bus, const BusLook& look, const ShellSpec& sh) {
  const float hw = sh.width * 0.5f, zf = sh.z1;
  const float door = look.doorZ.front();
  // Boarding view: outside, ahead of the front door, looking back at it.
  const Vec3 board{hw + 4.2f, 2.7f, door + 4.f};
  makeChild(s, bus, "PivotBordingCamera", board)
      .transform()
      .setLocalRotation(engine::lookRotation(Vec3(hw, 1.1f, door - 0.8f) - board));
  // Garage view: three-quarter front on the door side, the bus left of centre and
  // above the carousel.
  SceneObject& menu = makeChild(s, bus, "CameraMenuPivot");
  // Middle of the shell, moved 4 m back for an articulated bus to take in the trailer. A shell
  // from -6 to 6 gives 0, or -4 when articulated.
  const float zc = sh.z0 + (zf - sh.z0) * 0.5f - (look.shape == BusShape::articulated ? 4.f : 0.f);
  // Scales the camera distance with length: 12 m gives 1, 9 m is held at 0.8 instead of 0.75, and
  // an articulated look of 12 m gives 1.5.
  const float reach = (look.shape == BusShape::articulated ? 1.5f : 1.f) * std::max(0.8f, look.length / 12.f);
  const Vec3 cam{12.5f * reach, 3.6f, zc + 12.f * reach + 2.f};
  const Vec3 centre{0.f, 1.5f, zc};
  const Vec3 fwd = glm::normalize(centre - cam);
  const Vec3 right = glm::normalize(glm::cross(engine::kUp, fwd));
  // Looking to the right of the bus and 1.3 below its middle is what moves it left and up in the
  // picture. The sideways shift grows with reach, so the framing holds at other distances.
  const Vec3 aim = centre + right * (4.6f * reach) - Vec3(0.f, 1.3f, 0.f);
  makeChild(s, menu, "MenuView", cam).transform().setLocalRotation(engine::lookRotation(aim - cam));
  // The driver's own view for the fixed camera.
  const float eye = std::max(sh.floorY, 0.35f) + 1.55f;
  makeChild(s, bus, "DriverView", {-hw + 0.6f, eye, zf - (sh.front == FrontStyle::bonnet ? 2.6f : 1.25f)}, {6.f, 0.f, 0.f});
}

// The cab's steering wheel in front of the driver's view, on a column leaning
// towards the driver; the wheel turns about the column's axis.
void cabSteeringWheel(engine::Scene& s, SceneObject& bus, SceneObject& pivot, const ShellSpec& sh,
                      MeshList& meshes) {
  const float hw = sh.width * 0.5f;
  const float eye = std::max(sh.floorY, 0.35f) + 1.55f;
  const float viewZ = sh.z1 - (sh.front == FrontStyle::bonnet ? 2.6f : 1.25f);
  // Placed 0.32 below and 0.8 ahead of the driver's eye. The tilt belongs to the column, so the
  // wheel below it can turn about its own y axis without disturbing the lean.
  SceneObject& column = makeChild(s, pivot, "SteeringColumn", {-hw + 0.6f, eye - 0.32f, viewZ + 0.8f}, {-32.f, 0.f, 0.f});
  SceneObject& wheel = makeChild(s, column, "SteeringWheel");
  GeometryBuilder g;
  constexpr float kRadius = 0.23f, kRim = 0.022f, kHalfThick = 0.02f;
  constexpr int kSegments = 20;
  for (int i = 0; i < kSegments; ++i) {
    const float a = 360.f * float(i) / float(kSegments);
    const float r = glm::radians(a);
    const Vec3 c{kRadius * std::sin(r), 0.f, kRadius * std::cos(r)};
    // Each of the 20 pieces covers 18 degrees, an arc of about 0.072. The 3.2 in place of pi makes
    // the half length 0.0368, slightly more than half that arc, so neighbours overlap and the rim
    // has no gaps.
    g.box(c, {kRadius * 3.2f / float(kSegments), kRim}, a, -kHalfThick, kHalfThick);
  }
  // Spokes to the left, right and towards the driver, so a turn is plain to see.
  for (float a : {90.f, 180.f, 270.f}) {
    const float r = glm::radians(a);
    const Vec3 c{kRadius * 0.5f * std::sin(r), 0.f, kRadius * 0.5f * std::cos(r)};
    g.box(c, {0.018f, kRadius * 0.5f}, a, -kHalfThick * 0.6f, kHalfThick * 0.6f);
  }
  g.box(Vec3(0.f), {0.05f, 0.05f}, 0.f, -kHalfThick * 1.2f, kHalfThick * 1.2f);
  // One name serves all buses because the geometry depends only on constants; the bus's size
  // affects just the column's pose. A rim sized per bus would need a name per bus.
  auto mesh = sharedMesh(meshes, "bus/CabSteeringWheel", std::move(g.mesh()));
  addRenderer(wheel, mesh, sharedMaterial("BusSteeringWheel", paint(0x34373d)), &meshes);
  auto& c = column.addComponent<SteeringWheelController>();
  c.steeringWheel = &wheel.transform();
  // Needs driving() to have run on the bus first. With the controller at half of its maximum
  // steering angle, the wheel turns 0.5 * 540 = 270 degrees.
  c.vehicleController = bus.component<vehicle::BusPhysicsController>();
}

// Turns the shell's seat places into numbered markers and records their count. buildBus passes
// only the front shell, so an articulated bus's trailer seats are drawn but not included in
// out.seats.
void seatMarkers(engine::Scene& s, SceneObject& bus, const ShellParts& p, BuiltBus& out) {
  SceneObject& group = makeChild(s, bus, "PassengerSeat");
  for (size_t i = 0; i < p.seatPlaces.size(); ++i)
    makeChild(s, group, "Seat" + twoDigits(int(i) + 1), p.seatPlaces[i]);
  out.seats = int(p.seatPlaces.size());
}

// Gives a section its rigid body and controller. Call it before anything that looks these up: the
// steering wheel takes the controller, the hinges take the body, and the trailer's brake link
// takes the rear controller.
void driving(SceneObject& section, const vehicle::VehicleTuning& t) {
  section.addComponent<engine::RigidBody>().mass = t.mass;
  section.addComponent<vehicle::BusPhysicsController>().tuning = t;
}

// Starts from the city bus and replaces the mass, box, balance point and wheels; whatever is not
// set here keeps the city bus's value.
vehicle::VehicleTuning trailerTuning() {
  vehicle::VehicleTuning t = vehicle::VehicleTuning::cityBus();
  t.mass = 6000.f;
  // The section's origin sits 1.7 m above the tractor's, so everything is lower here.
  t.dimensions = {2.55f, 2.75f, 7.0f};
  // The 2.75 high box runs from -1.345 to 1.405 about this origin, which is roughly 0.35 to 3.10
  // measured from the tractor's.
  t.bodyCenter = {0.f, 0.03f, 0.f};
  t.centerOfMass = {0.f, -0.4f, -0.5f};
  t.wheels = {{{-1.05f, -0.9f, -2.2f}, false, false, true}, {{1.05f, -0.9f, -2.2f}, false, false, true}};
  return t;
}

// Builds the link and trailer beside the tractor under the set, not as its children, so that the
// hinges connect them instead of the hierarchy. The tractor must already have its rigid body.
// Doors and lamps are appended to out for the controllers that buildBus fills afterwards.
void buildArticulatedRear(engine::Scene& s, SceneObject& set, SceneObject& tractor, const BusLook& look,
                          const Looks& k, BuiltBus& out, MeshList& meshes) {
  const std::string n = vehiclePrefabName(look.id);
  // The bellows between the sections.
  SceneObject& link = makeChild(s, set, "Conection", kConectionLocal);
  link.addComponent<engine::RigidBody>().mass = 300.f;
  // Untagged: only the sections with a boarding group meet the stops.
  bodyCollider(s, link, {0.f, 0.1f, 0.f}, {2.4f, 2.5f, 1.1f}, false);
  {
    GeometryBuilder g;
    // Five ribs, each 0.12 deep with 0.10 between them, from -0.55 to 0.45. The box after the loop
    // is 0.06 narrower on each side, so it closes the gaps while the ribs still stand out.
    for (int i = 0; i < 5; ++i) {
      const float z = -0.55f + 0.22f * float(i);
      solidBox(g, {-1.2f, -1.35f, z}, {1.2f, 1.05f, z + 0.12f});
    }
    solidBox(g, {-1.14f, -1.35f, -0.55f}, {1.14f, 1.0f, 0.55f});
    auto mesh = sharedMesh(meshes, "bus/" + n + "_Bellows", std::move(g.mesh()));
    addRenderer(makeChild(s, link, "Bellows"), mesh, k.trim, &meshes);
  }
  // The rear section with its own axle, door, seats and lamps.
  SceneObject& rear = makeChild(s, set, "Trailer", kTrailerLocal);
  const vehicle::VehicleTuning tt = trailerTuning();
  driving(rear, tt);
  // Undoes the trailer origin's height. Shell, lamps and boarding points are laid out from the
  // tractor's origin height, so each of their groups is lowered by this; the collider and wheels
  // are not, as trailerTuning already allows for it.
  const float dy = -kTrailerLocal.y;
  bodyCollider(s, rear, tt.bodyCenter, tt.dimensions);
  wheels(s, rear, tt, k, meshes);
  ShellSpec sh = shellOf(look);
  sh.z0 = -3.5f;
  sh.z1 = 3.45f;
  sh.front = FrontStyle::closed;
  sh.rearClosed = true;
  // The boarding group below uses the same 0.4; move both together, or passengers walk into a
  // closed side.
  sh.doorZ = {0.4f};
  sh.seatRows = 5;
  ShellParts parts = buildShell(sh);
  SceneObject& visual = makeChild(s, rear, "TrailerBody", {0.f, dy, 0.f});
  shellRenderers(s, visual, n + "_Trailer", parts, k, meshes);
  doorLeaves(s, visual, sh, "Trailer", k, meshes, out.doors);
  SceneObject& lights = makeChild(s, rear, "TrailerLights", {0.f, dy, 0.f});
  lamps(s, lights, sh, false, true, out, meshes);
  // Passengers met by this section first board through its door.
  boardingGroup(s, rear, look, 0.4f, dy);

  // The bellows' front is held to the tractor; the bend happens at its rear pivot.
  auto& h1 = tractor.addComponent<engine::Hinge>();
  h1.connectedBody = link.component<engine::RigidBody>();
  // The link's centre is at z -2.18 and its front 0.55 ahead, which gives -1.63. If the link's
  // pose or length changes, this anchor has to follow.
  h1.anchor = {0.0266f, 1.698f, -1.63f};
  h1.useLimits = true;
  h1.minAngle = -1.f;
  h1.maxAngle = 1.f;
  auto& h2 = link.addComponent<engine::Hinge>();
  h2.connectedBody = rear.component<engine::RigidBody>();
  // Just behind the link's rear face at -0.55. This joint may swing 55 either way against 1 at the
  // front, so the bellows stay in line with the tractor and the trailer does the turning.
  h2.anchor = {0.f, 0.f, -0.57f};
  h2.useLimits = true;
  h2.minAngle = -55.f;
  h2.maxAngle = 55.f;
  // The rear section brakes with the front one.
  tractor.addComponent<TrailerController>().trailer = rear.component<vehicle::BusPhysicsController>();
}

}  // namespace

// Gives the four points and trigger sizes from kerb to aisle, in the section's own axes with the
// doors on +x. sideX is half the body's width: 1.25 puts the points at x 2.15, 0.95, 0.2 and 0.
// With a floor at 0.3 the step point is at 0.2, halfway up plus 0.05.
BoardingPath boardingPath(const BusLook& look, float doorZ, float sideX) {
  BoardingPath p;
  const float floor = look.floorY;
  p.points[0] = {sideX + 0.9f, 0.02f, doorZ};                       // on the kerb by the door
  p.points[1] = {sideX - 0.3f, floor * 0.5f + 0.05f, doorZ};          // on the step
  p.points[2] = {sideX - 1.05f, floor + 0.02f, doorZ - 0.35f};        // inside, at floor height
  p.points[3] = {0.f, floor + 0.02f, doorZ - 1.5f};                   // in the aisle by the seats
  p.volumeSize[0] = {1.4f, 2.4f, 1.6f};
  // The step's volume is 0.1 narrower than the doorway, so the door must be wider than that.
  p.volumeSize[1] = {0.7f, 2.4f, look.doorWidth - 0.1f};
  p.volumeSize[2] = {0.7f, 2.4f, 0.8f};
  p.volumeSize[3] = {0.7f, 2.4f, 0.8f};
  return p;
}

std::shared_ptr<engine::Material> busGlassMaterial() {
  return sharedMaterial("BusGlass", MaterialLook{rgb(0x1d3440, 0.55f), {0.f, 0.f, 0.f, 1.f}, true});
}

// The lit partners of the dark materials in lamps(), under names of their own so that lit and dark
// lamps can be shown side by side.
LampMaterials lampMaterials() {
  LampMaterials m;
  m.indicator = sharedMaterial("LampIndicatorLit", MaterialLook{rgb(0xffb020), {1.f, 0.62f, 0.08f, 1.f}});
  m.frontNight = sharedMaterial("LampHeadLit", MaterialLook{rgb(0xfffbe8), {1.f, 0.97f, 0.85f, 1.f}});
  m.backNight = sharedMaterial("LampTailLit", MaterialLook{rgb(0xff3020), {0.75f, 0.08f, 0.05f, 1.f}});
  m.rear = sharedMaterial("LampReverseLit", MaterialLook{rgb(0xffffff), {0.95f, 0.95f, 0.95f, 1.f}});
  m.brake = sharedMaterial("LampBrakeLit", MaterialLook{rgb(0xff2a1a), {1.f, 0.1f, 0.06f, 1.f}});
  return m;
}

// Builds the bus at the given pose and returns pointers to its parts. out.bus is the driven front
// section; out.holder is the outermost object, which is the set for an articulated bus and the bus
// itself otherwise. Use holder to deal with the whole vehicle, since the trailer is not under
// out.bus.
BuiltBus buildBus(engine::Scene& s, const BusLook& look, engine::Transform& parent, const Pose& pose,
                  MeshList& meshes) {
  BuiltBus out;
  const std::string n = vehiclePrefabName(look.id);
  const Looks k = looksFor(look);
  const bool articulated = look.shape == BusShape::articulated;
  SceneObject* set = nullptr;
  if (articulated) {
    set = &s.createObject(n + "_SET", &parent);
    set->transform().setPositionAndRotation(pose.pos, engine::quatFromEuler({0.f, pose.yaw, 0.f}));
  }
  SceneObject& bus = s.createObject(n, set ? &set->transform() : &parent);
  if (set) {
    // The set already carries the pose, so the tractor sits at its origin, and the link and
    // trailer offsets are measured from there.
    bus.transform().setLocalPosition(Vec3(0.f));
  } else {
    bus.transform().setPositionAndRotation(pose.pos, engine::quatFromEuler({0.f, pose.yaw, 0.f}));
  }
  out.bus = &bus;
  out.holder = set ? set : &bus;

  driving(bus, look.tuning);
  makeChild(s, bus, "CenterOfMass", look.tuning.centerOfMass);
  bodyCollider(s, bus, look.tuning.bodyCenter, look.tuning.dimensions);
  wheels(s, bus, look.tuning, k, meshes);

  const ShellSpec sh = shellOf(look);
  ShellParts parts = buildShell(sh);
  SceneObject& pivot = makeChild(s, bus, "MeshPivot");
  shellRenderers(s, pivot, n, parts, k, meshes);
  doorLeaves(s, pivot, sh, "", k, meshes, out.doors);
  SceneObject& lights = makeChild(s, bus, "Lights");
  // An articulated tractor gets no back lamps, because its rear end meets the bellows; the trailer
  // carries them.
  lamps(s, lights, sh, true, !articulated, out, meshes);
  seatMarkers(s, bus, parts, out);
  boardingGroup(s, bus, look, look.doorZ.front(), 0.f);
  viewpoints(s, bus, look, sh);
  cabSteeringWheel(s, bus, pivot, sh, meshes);
  if (set) {
    buildArticulatedRear(s, *set, bus, look, k, out, meshes);
    set->addComponent<vehicle::ArticulatedBus>();
  }
  // Must stay after the trailer is built, as must the door list below: both take the lists as they
  // are at this point.
  lampController(lights, out);

  auto& doors = bus.addComponent<DoorController>();
  doors.listOfDoors = out.doors;
  bus.addComponent<CallPassengers>();
  bus.addComponent<DriverInput>();
  // The bus carries two audio sources, so each is handed directly to its user instead of being
  // looked up by type, which could not tell the looping engine from the door hiss.
  auto& sound = bus.addComponent<engine::AudioSource>();
  sound.clip = sounds::clip(sounds::kEngine);
  sound.loop = true;
  sound.group = sounds::engine;
  bus.addComponent<vehicle::EngineSound>().source = &sound;
  auto& hiss = bus.addComponent<engine::AudioSource>();
  hiss.clip = sounds::clip(sounds::kDoor);
  hiss.volume = 0.8f;
  doors.doorSound = &hiss;
  // The relay's tick, played by the lamps at each blink.
  auto& relay = lights.addComponent<engine::AudioSource>();
  relay.clip = sounds::clip(sounds::kTick);
  relay.volume = 0.5f;
  return out;
}

}  // namespace content
