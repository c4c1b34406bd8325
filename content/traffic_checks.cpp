// Rejects road rules and traffic the game cannot run: lights without lamps or
// looks, crossings whose approaches would show green together, stop signs
// without a volume, a sea that fails nothing, cars missing what they look up.
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "content/traffic_content.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "play/car_color.hpp"
#include "play/ocean_trigger.hpp"
#include "play/stop_sign_trigger.hpp"
#include "play/trafic_light_controller.hpp"
#include "play/traffic_system_vehicle.hpp"
#include "road/waypoint.hpp"

namespace content {
namespace {

using engine::SceneObject;
using engine::Transform;
using Status = TraficLightController::TraficLightStatus;

// Holds a reference, not a copy, so all the checks append to the one list that validateTraffic
// returns; that list must outlive this object.
struct Out {
  std::vector<ContentError>& list;
  void fail(const SceneObject& o, std::string rule) { list.push_back({o.path(), std::move(rule)}); }
  // Takes a plain name for findings that have no object to point at, such as a missing root or a
  // wrong total.
  void fail(std::string o, std::string rule) { list.push_back({std::move(o), std::move(rule)}); }
};

// One channel above 0.2 is enough to glow. A null material counts as unlit, so the caller has to
// test an "off" material for null separately.
bool lit(const std::shared_ptr<engine::Material>& m) {
  return m && (m->emission.r > 0.2f || m->emission.g > 0.2f || m->emission.b > 0.2f);
}

// One trigger among the object's own colliders is enough; solid colliders beside it do not matter.
bool trigger(const SceneObject& o) {
  for (engine::Collider* c : o.componentsOf<engine::Collider>())
    if (c->isTrigger) return true;
  return false;
}

// Status at time t of a light whose first change is at 0, as the cycle runs.
Status statusAt(const TraficLightController& l, float t) {
  // Yellow is cut from the end of the green half, so a cycle is exactly twice the red time. With
  // 15 s: red from 0 to 15, green from 15 to 28, yellow from 28 to 30.
  const float red = l.traficLightTime, green = l.traficLightTime - 2.f, cycle = 2.f * l.traficLightTime;
  float from = 0.f;
  // Moves the clock forward to the start of the phase the light begins with. Beginning on green
  // with 15 s, t = 0 lands at 15 (green), t = 13 at 28 (yellow) and t = 15 wraps to 0 (red).
  switch (l.nextStatus) {
    case Status::red: from = 0.f; break;
    case Status::green: from = red; break;
    case Status::yellow: from = red + green; break;
  }
  // A traficLightTime of 0 makes the cycle 0 and the remainder not a number, but the sampling loop
  // in checkLights is bounded by that same cycle and then makes no call.
  const float p = std::fmod(t + from, cycle);
  return p < red ? Status::red : p < red + green ? Status::green : Status::yellow;
}

void checkLights(Out& out, engine::Scene& s) {
  SceneObject* root = s.findObject("TrafficLights", true);
  if (!root) return out.fail("TrafficLights", "no object of that name");
  // Approaches of one crossing: the lights under one junction share the pole's position closely.
  std::vector<TraficLightController*> all;
  // Each direct child of the root counts as one light. One without a controller is reported and
  // left out of `all`, so the pair test below meets no null; a light with other faults still takes
  // part.
  for (Transform* pole : root->transform().children()) {
    Transform* area = pole->findChild("StoppingArea");
    auto* l = area ? area->object().component<TraficLightController>() : nullptr;
    if (!l) {
      out.fail(pole->object(), "needs a \"StoppingArea\" child with a TraficLightController");
      continue;
    }
    if (!trigger(area->object())) out.fail(area->object(), "needs a trigger volume");
    // At 2 s or less the two seconds of yellow use up the whole green half in statusAt.
    if (l->traficLightTime < 2.f) out.fail(area->object(), "traficLightTime below 2 gives no green phase");
    if (l->listOfLights.size() != 3) out.fail(area->object(), "needs its three lamps, red, yellow and green");
    for (const auto& r : l->listOfLights)
      if (!r) out.fail(area->object(), "a lamp of listOfLights is not set");
    if (!lit(l->materialRedLight) || !lit(l->materialYellowLight) || !lit(l->materialGreenLight))
      out.fail(area->object(), "lit lamp materials must glow");
    // Null is tested on its own because lit() answers false for it and would let a missing
    // material through.
    if (!l->materialLightOff || lit(l->materialLightOff)) out.fail(area->object(), "needs an unlit lamp material");
    all.push_back(l);
  }
  // No two approaches of one crossing may show "go" at once: the approach
  // facing across (its heading turned by about 90°) must be red.
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t k = i + 1; k < all.size(); ++k) {
      // These are the stopping areas, and each was found beneath a pole, so parent() is not null
      // here.
      const Transform &a = all[i]->transform(), &b = all[k]->transform();
      const Transform* pa = a.parent();
      const Transform* pb = b.parent();
      // Distance is measured between poles, not areas. Poles more than 45 apart are taken to
      // belong to different crossings and are not compared.
      if (glm::distance(pa->position(), pb->position()) > 45.f) continue;
      // The dot product is 1 for the same heading, -1 for opposite ones and 0 for a right angle.
      // Taking the absolute value joins both directions of one road, and the limit of 0.5 lies at
      // 60°.
      const float cross = std::fabs(glm::dot(a.forward(), b.forward()));
      if (cross > 0.5f) continue;  // the same road, either direction
      // Sampling a single cycle proves something only when both lights repeat at the same rate;
      // with unequal times they would drift against each other, so the pair is reported without
      // sampling.
      if (all[i]->traficLightTime != all[k]->traficLightTime) {
        out.fail(all[k]->object(), "crossing approaches need the same traficLightTime");
        continue;
      }
      // Half-second steps over one cycle, 60 samples at 15 s. Yellow counts as go, since only red
      // passes. For opposite starts, t = 14.5 gives red against yellow and t = 15 gives green
      // against red, so the pair passes.
      for (float t = 0.f; t < 2.f * all[i]->traficLightTime; t += 0.5f)
        if (statusAt(*all[i], t) != Status::red && statusAt(*all[k], t) != Status::red) {
          // The finding goes to the later light of the pair, once, because the loop stops at the
          // first clash.
          out.fail(all[k]->object(), "shows go together with the crossing " + all[i]->object().path());
          break;
        }
    }
}

void checkStopSigns(Out& out, engine::Scene& s) {
  SceneObject* root = s.findObject("StopSigns", true);
  // An empty root is as much a failure as a missing one.
  if (!root || root->transform().childCount() == 0) return out.fail("StopSigns", "no stop signs");
  for (Transform* sign : root->transform().children()) {
    auto* r = sign->object().component<engine::MeshRenderer>();
    if (!r || !r->mesh) out.fail(sign->object(), "needs its visible sign");
    Transform* v = sign->findChild("StopSignVolume");
    // The child, its StopSignTrigger and its trigger collider share one message, so any of the
    // three may be what is lacking.
    if (!v || !v->object().component<StopSignTrigger>() || !trigger(v->object()))
      out.fail(sign->object(), "needs a \"StopSignVolume\" child with a StopSignTrigger and a trigger volume");
  }
}

void checkSea(Out& out, engine::Scene& s) {
  SceneObject* o = s.findObject("Ocean", true);
  if (!o || !o->component<OceanTrigger>() || !trigger(*o))
    out.fail("Ocean", "needs an OceanTrigger and a trigger volume");
}

void checkCars(Out& out, engine::Scene& s) {
  // Models are told apart by mesh address: cars that share one mesh count as a single model,
  // however many there are.
  std::set<const engine::Mesh*> models;
  int cars = 0;
  for (TrafficSystemVehicle* v : s.findComponents<TrafficSystemVehicle>(true)) {
    SceneObject& o = v->object();
    // Counted before any test, so a faulty car does not also upset the total checked at the end.
    ++cars;
    if (!o.component<engine::RigidBody>()) out.fail(o, "needs a RigidBody");
    if (!o.transform().findChild("CenterOfMass")) out.fail(o, "has no child \"CenterOfMass\"");
    Transform* wheels = o.transform().findChild("WheelsCollider");
    if (!wheels || wheels->childCount() == 0) out.fail(o, "has no child \"WheelsCollider\" with wheels");
    else
      for (Transform* w : wheels->children())
        if (!w->object().component<engine::Wheel>()) out.fail(w->object(), "needs a Wheel");
    if (v->listOfWheels.empty()) out.fail(o, "listOfWheels is empty");
    if (!trigger(o)) out.fail(o, "needs its detection volume");
    // Separate from the detection volume above, which sits on the car itself. This collider must
    // be on a direct child that carries the tag.
    bool npc = false;
    for (Transform* c : o.transform().children())
      if (c->object().tag() == "NPC" && c->object().component<engine::Collider>()) npc = true;
    if (!npc) out.fail(o, "needs a child collider tagged \"NPC\"");
    if (!v->nextWaypoint) out.fail(o, "has no first target");
    if (!v->mesheRenderer || !v->mesheRenderer->mesh) out.fail(o, "mesheRenderer is not set");
    else models.insert(v->mesheRenderer->mesh.get());
    if (v->arrivalDistance <= 0.f || v->motorTorque >= TrafficSystemVehicle::kBrakeTorque)
      out.fail(o, "needs an arrivalDistance above 0 and a motorTorque the brake can hold");
    auto* colour = o.component<CarColor>();
    // The colour is the number after the first space: for "Car 3 17" atoi reads "3 17", stops at
    // the next space and gives 3. A name without a space keeps -1 and fails the test below.
    const size_t space = o.name().find(' ');
    int index = -1;
    if (space != std::string::npos) index = std::atoi(o.name().c_str() + space + 1);
    if (!colour || !colour->meshRenderer || index < 0 || size_t(index) >= colour->listOfMaterial.size())
      out.fail(o, "needs a CarColor whose list holds the colour its name gives");
  }
  if (cars != kTrafficCars) out.fail("Traffic", "needs " + std::to_string(kTrafficCars) + " cars, not " + std::to_string(cars));
  if (models.size() < 5) out.fail("Traffic", "needs at least five car models");
}

}  // namespace

// The checks do not depend on one another, so a failure in one does not hold back the rest; their
// order only sets the order of the findings.
std::vector<ContentError> validateTraffic(engine::Scene& scene) {
  std::vector<ContentError> list;
  Out out{list};
  checkLights(out, scene);
  checkStopSigns(out, scene);
  checkSea(out, scene);
  checkCars(out, scene);
  return list;
}

}  // namespace content
