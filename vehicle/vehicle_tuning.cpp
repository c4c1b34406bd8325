/*
 * Builds default bus layouts, looks up engine torque, and converts tuning to and from JSON. Plain
 * fields pass through one table that both directions share, while the wheels and torque curve have
 * their own code. Reading sorts the curve by rpm, the order torqueAt relies on; a curve set in
 * code must already be in that order.
 */
#include "vehicle/vehicle_tuning.hpp"

#include <algorithm>

namespace vehicle {

std::vector<WheelSpec> VehicleTuning::twoAxles(float frontZ, float rearZ, float track, float mountY) {
  // Wheels sit half the track either side of the centre line: 2.1 gives x = -1.05 and 1.05.
  const float x = track * 0.5f;
  // Front pair first, the -x wheel leading in each pair. The flags are steered, driven, hand
  // brake; the order must match the bus's wheel list.
  return {{{-x, mountY, frontZ}, true, false, false},
          {{x, mountY, frontZ}, true, false, false},
          {{-x, mountY, rearZ}, false, true, true},
          {{x, mountY, rearZ}, false, true, true}};
}

VehicleTuning VehicleTuning::cityBus() {
  VehicleTuning t;
  // The axles are 3.4 + 2.6 = 6 m apart.
  t.wheels = twoAxles(3.4f, -2.6f, 2.1f, 0.8f);
  return t;
}

float torqueAt(const VehicleTuning& t, float rpm) {
  const auto& c = t.torqueCurve;
  if (c.empty()) return 0.f;
  // Below the first point its torque is held, so the engine still pulls at low speed; above the
  // last point there is none.
  if (rpm <= c.front().rpm) return c.front().torque;
  if (rpm > c.back().rpm) return 0.f;
  for (size_t i = 1; i < c.size(); ++i) {
    if (rpm <= c[i].rpm) {
      // The minimum span of 1 rpm keeps the division away from zero.
      const float span = std::max(c[i].rpm - c[i - 1].rpm, 1.f);
      const float k = (rpm - c[i - 1].rpm) / span;
      // On the default curve 1200 rpm lies halfway from 1000 to 1400, so the result is 1150.
      return c[i - 1].torque + (c[i].torque - c[i - 1].torque) * k;
    }
  }
  return c.back().torque;
}

}  // namespace vehicle

namespace engine {

using vehicle::VehicleTuning;

namespace {
// Field table shared by reading and writing; unknown keys are errors, missing keys keep defaults.
template <class F>
void eachField(VehicleTuning& t, F&& f) {
  // A field added here is both read and written, and its key is accepted. The name is the stored
  // key, so changing it makes existing data fail as unknown.
  f("mass", t.mass);
  f("dimensions", t.dimensions);
  f("bodyCenter", t.bodyCenter);
  f("centerOfMass", t.centerOfMass);
  f("wheelRadius", t.wheelRadius);
  f("wheelMass", t.wheelMass);
  f("suspensionLength", t.suspensionLength);
  f("suspensionStiffness", t.suspensionStiffness);
  f("suspensionDamping", t.suspensionDamping);
  f("tyreGrip", t.tyreGrip);
  f("maxSteerAngle", t.maxSteerAngle);
  f("steerSpeed", t.steerSpeed);
  f("steerLateralLimit", t.steerLateralLimit);
  f("idleRpm", t.idleRpm);
  f("maxRpm", t.maxRpm);
  f("gearRatios", t.gearRatios);
  f("reverseRatio", t.reverseRatio);
  f("finalDrive", t.finalDrive);
  f("drivetrainEfficiency", t.drivetrainEfficiency);
  f("shiftUpRpm", t.shiftUpRpm);
  f("shiftDownRpm", t.shiftDownRpm);
  f("shiftTime", t.shiftTime);
  f("topSpeed", t.topSpeed);
  f("reverseTopSpeed", t.reverseTopSpeed);
  f("brakeTorque", t.brakeTorque);
  f("handBrakeTorque", t.handBrakeTorque);
  f("dragArea", t.dragArea);
  f("resetLift", t.resetLift);
}
}  // namespace

void Codec<VehicleTuning>::read(VehicleTuning& v, const Json& j, FieldReader& r) {
  if (!j.is_object()) throw FieldError("expected a tuning object");
  // Values go straight into v, so an error part way leaves the fields already read changed.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    bool known = key == "wheels" || key == "torqueCurve";
    // Each key is compared with the whole table, and the field's type picks the codec that reads
    // it.
    eachField(v, [&](const char* name, auto& field) {
      if (key != name) return;
      known = true;
      Codec<std::remove_reference_t<decltype(field)>>::read(field, *it, r);
    });
    if (!known) throw FieldError("unknown tuning field '" + key + "'");
  }
  if (j.contains("wheels")) {
    const Json& w = j["wheels"];
    if (!w.is_array()) throw FieldError("wheels: expected an array");
    // A given list replaces the old wheels rather than adding to them. Position is required;
    // absent flags count as false.
    v.wheels.clear();
    for (const Json& x : w) {
      vehicle::WheelSpec s;
      if (!x.is_object() || !x.contains("position")) throw FieldError("wheels: each needs a position");
      Codec<Vec3>::read(s.position, x["position"], r);
      s.steered = x.value("steered", false);
      s.driven = x.value("driven", false);
      s.handBrake = x.value("handBrake", false);
      v.wheels.push_back(s);
    }
  }
  if (j.contains("torqueCurve")) {
    const Json& c = j["torqueCurve"];
    if (!c.is_array()) throw FieldError("torqueCurve: expected [[rpm, torque], ...]");
    v.torqueCurve.clear();
    for (const Json& p : c) {
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
        throw FieldError("torqueCurve: each point is [rpm, torque]");
      v.torqueCurve.push_back({p[0].get<float>(), p[1].get<float>()});
    }
    std::sort(v.torqueCurve.begin(), v.torqueCurve.end(),
              [](auto& a, auto& b) { return a.rpm < b.rpm; });
  }
}

Json Codec<VehicleTuning>::write(const VehicleTuning& v, FieldWriter& w) {
  Json j = Json::object();
  // The table takes a non-const tuning, so writing works on a copy.
  VehicleTuning copy = v;
  eachField(copy, [&](const char* name, auto& field) {
    j[name] = Codec<std::remove_reference_t<decltype(field)>>::write(field, w);
  });
  Json wheels = Json::array();
  for (auto& s : v.wheels)
    wheels.push_back({{"position", Codec<Vec3>::write(s.position, w)},
                      {"steered", s.steered},
                      {"driven", s.driven},
                      {"handBrake", s.handBrake}});
  j["wheels"] = wheels;
  Json curve = Json::array();
  // Points are written as [rpm, torque] pairs, the form read expects.
  for (auto& p : v.torqueCurve) curve.push_back({p.rpm, p.torque});
  j["torqueCurve"] = curve;
  return j;
}

}  // namespace engine
