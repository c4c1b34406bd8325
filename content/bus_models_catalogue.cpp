// The twelve buses: livery, body, doors, seats and driving tuning of each.
#include <stdexcept>

#include "content/bus_models.hpp"
#include "missions/bus_roster.hpp"

namespace content {
namespace {

using vehicle::VehicleTuning;
using vehicle::WheelSpec;
using V = VehiclePrefabNames;

// The driver input halves the steering axis, so a bus reaches the wheel angle
// that city corners need only when its full lock is set at twice that angle.
constexpr float lockForFullAxis(float wheelDegrees) { return 2.f * wheelDegrees; }

// A heavy coach: more mass and torque, a tag axle behind the driven one when `tagAxle`.
VehicleTuning coachTuning(float frontZ, float rearZ, bool tagAxle, float mass) {
  VehicleTuning t;
  t.mass = mass;
  t.wheels = VehicleTuning::twoAxles(frontZ, rearZ, 2.1f, 0.8f);
  if (tagAxle)
    for (float x : {-1.05f, 1.05f}) t.wheels.push_back(WheelSpec{{x, 0.8f, rearZ - 1.35f}, false, false, false});
  t.torqueCurve = {{600, 900}, {1000, 1500}, {1400, 1650}, {1800, 1450}, {2200, 1150}, {2500, 800}};
  t.topSpeed = 95.f;
  t.maxSteerAngle = lockForFullAxis(34.f);
  return t;
}

VehicleTuning cityTuning(float frontZ, float rearZ, float mass) {
  VehicleTuning t = VehicleTuning::cityBus();
  t.mass = mass;
  t.wheels = VehicleTuning::twoAxles(frontZ, rearZ, 2.1f, 0.8f);
  t.topSpeed = 70.f;
  t.maxSteerAngle = lockForFullAxis(36.f);
  return t;
}

VehicleTuning miniTuning() {
  VehicleTuning t;
  t.mass = 4800.f;
  t.wheelRadius = 0.4f;
  t.wheelMass = 40.f;
  t.wheels = VehicleTuning::twoAxles(2.5f, -1.9f, 1.85f, 0.7f);
  t.suspensionStiffness = 120000.f;
  t.suspensionDamping = 11000.f;
  t.centerOfMass = {0.f, 0.9f, 0.2f};
  t.torqueCurve = {{800, 380}, {1400, 520}, {2200, 560}, {3000, 480}, {3600, 360}};
  t.idleRpm = 800.f;
  t.maxRpm = 3600.f;
  t.shiftUpRpm = 3000.f;
  t.shiftDownRpm = 1400.f;
  t.brakeTorque = 4200.f;
  t.handBrakeTorque = 6500.f;
  t.dragArea = 3.4f;
  t.topSpeed = 90.f;
  t.maxSteerAngle = lockForFullAxis(38.f);
  return t;
}

// The front section of the articulated bus (the rear sections have their own tuning).
VehicleTuning tractorTuning() {
  VehicleTuning t = VehicleTuning::cityBus();
  t.mass = 10000.f;
  t.centerOfMass = {0.f, 1.1f, 2.2f};
  t.wheels = VehicleTuning::twoAxles(5.1f, -0.2f, 2.1f, 0.8f);
  t.maxSteerAngle = lockForFullAxis(36.f);
  t.topSpeed = 65.f;
  return t;
}

// Display name, difficulty and line type come from the roster the mission files are made from.
const BusRosterEntry& rosterEntry(V id) {
  for (const BusRosterEntry& r : busRoster())
    if (r.bus == id) return r;
  throw std::logic_error("bus missing from the roster");
}

BusLook look(V id, BusShape shape, float length, float height, float floorY,
             float rearZ, uint32_t body, uint32_t accent, uint32_t roof, std::vector<float> doors, float doorWidth,
             int rows, VehicleTuning tuning) {
  const BusRosterEntry& r = rosterEntry(id);
  BusLook l{id, r.vehicleName, r.vehicleDifficulty, r.lineType, shape, length, 2.55f, height, floorY, rearZ, body, accent, roof,
            std::move(doors), doorWidth, rows, std::move(tuning)};
  if (shape == BusShape::mini) l.width = 2.2f;
  l.tuning.dimensions = {l.width, height - 0.35f, length};
  l.tuning.bodyCenter = {0.f, 0.35f + (height - 0.35f) * 0.5f, rearZ + length * 0.5f};
  return l;
}

std::vector<BusLook> makeLooks() {
  std::vector<BusLook> v;
  // Team coaches: high floor, two doors, each in its team's colours.
  v.push_back(look(V::BRAZILIAN_TEAM_BUS, BusShape::coach,
                   12.4f, 3.6f, 1.15f, -5.9f, 0xf2c500, 0x1f9e45, 0x1e5fb0, {5.55f, -0.9f}, 1.0f, 9,
                   coachTuning(4.3f, -2.4f, false, 13500.f)));
  v.push_back(look(V::NBA_TEAM_BUS, BusShape::coach, 13.2f,
                   3.7f, 1.2f, -6.4f, 0x1b3f8f, 0xd7263d, 0xf4f4f4, {5.85f, -1.2f}, 1.0f, 10,
                   coachTuning(4.6f, -2.2f, true, 15500.f)));
  v.push_back(look(V::NFL_TEAM_BUS, BusShape::coach, 13.2f,
                   3.7f, 1.2f, -6.4f, 0x13294b, 0xe8e8e8, 0xb3282d, {5.85f, -1.2f}, 1.0f, 10,
                   coachTuning(4.6f, -2.2f, true, 15500.f)));
  v.push_back(look(V::EUROCOPA_TEAM_BUS, BusShape::coach,
                   12.4f, 3.6f, 1.15f, -5.9f, 0x0d47a1, 0xffc400, 0x0d47a1, {5.55f, -0.9f}, 1.0f, 9,
                   coachTuning(4.3f, -2.4f, false, 13500.f)));
  // Travel coaches: long-distance liveries; the big one has two decks.
  v.push_back(look(V::TRAVEL_BLUE_BUS, BusShape::coach, 12.8f,
                   3.6f, 1.15f, -6.1f, 0x2a7fd4, 0xffffff, 0xdfe6ee, {5.75f, -1.0f}, 1.0f, 10,
                   coachTuning(4.5f, -2.4f, false, 14000.f)));
  v.push_back(look(V::TRAVEL_MEGA_BUS,
                   BusShape::doubleDeck, 13.8f, 4.1f, 0.9f, -6.7f, 0x6a1b9a, 0xffd54f, 0x4a148c, {6.15f, -0.8f},
                   1.0f, 11, coachTuning(4.9f, -2.3f, true, 17500.f)));
  v.push_back(look(V::TRAVEL_RED_BUS, BusShape::coach, 12.8f,
                   3.6f, 1.15f, -6.1f, 0xc62828, 0x212121, 0xeeeeee, {5.75f, -1.0f}, 1.0f, 10,
                   coachTuning(4.5f, -2.4f, false, 14000.f)));
  // The articulated city bus: this is its front section; the rest is built with it.
  v.push_back(look(V::ARTICULATED_MOTOR_BUS, BusShape::articulated,
                   7.6f, 3.1f, 0.35f, -1.2f, 0x00897b, 0xffffff, 0xe0f2f1, {5.6f, 0.9f}, 1.2f, 4,
                   tractorTuning()));
  // School buses: yellow with black bands, a bonnet in front.
  v.push_back(look(V::SCHOOL_BUS, BusShape::school, 11.2f, 3.1f, 0.95f,
                   -5.7f, 0xf7b500, 0x111111, 0xf7b500, {3.45f}, 0.95f, 9, cityTuning(3.6f, -2.7f, 11000.f)));
  v.push_back(look(V::SCHOOL_MINI_BUS, BusShape::mini, 7.4f, 2.75f, 0.6f,
                   -3.5f, 0xffc107, 0x111111, 0xfff3c4, {2.75f}, 0.9f, 4, miniTuning()));
  // Urban low-floor buses, three doors each.
  v.push_back(look(V::URBAN_MARCOPOLO_BUS, BusShape::urban, 12.0f,
                   3.15f, 0.35f, -5.6f, 0xe65100, 0xfafafa, 0xfafafa, {5.7f, 0.7f, -3.6f}, 1.2f, 6,
                   cityTuning(3.9f, -2.3f, 12000.f)));
  v.push_back(look(V::URBAN_NEW_YORK_BUS, BusShape::urban, 12.2f,
                   3.15f, 0.35f, -5.7f, 0xf5f5f5, 0x1565c0, 0xf5f5f5, {5.75f, 0.6f, -3.7f}, 1.2f, 6,
                   cityTuning(3.9f, -2.4f, 12000.f)));
  return v;
}

}  // namespace

const std::vector<BusLook>& busLooks() {
  static const std::vector<BusLook> looks = makeLooks();
  return looks;
}

const BusLook& busLook(VehiclePrefabNames id) {
  for (const auto& l : busLooks())
    if (l.id == id) return l;
  throw std::out_of_range("no bus " + vehiclePrefabName(id));
}

}  // namespace content
