/*
 * Builds passenger figures from primitive shapes and turns them into reusable templates, then
 * gives them to the bus stops. Each look yields a seated figure and a walking one, and the walker
 * carries the seated template of the same look. The figures are put together in a temporary scene
 * that ends with the function, so the templates and the mesh list are what remains.
 * makePassengerTemplates has to run before wireSpawners, which copies the walker list into the
 * spawner of each stop that has a holder.
 */
#include "content/passengers.hpp"

#include <string>

#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene_file.hpp"
#include "play/passenger_animator.hpp"
#include "play/passenger_controller.hpp"
#include "play/passenger_spawner.hpp"
#include "road/bus_stop.hpp"

namespace content {
namespace {

using engine::SceneObject;
using engine::Vec3;

// Colours are 0xRRGGBB. The hat reuses the trousers' colour and the bag the hair's, so neither has
// a field of its own.
struct FigureLook {
  uint32_t shirt, trousers, skin, hair;
  float height;   // metres
  bool bag;       // a bag or backpack on the back
  bool hat;
};

// A row's index becomes the number in its object names and its position in both template lists.
const FigureLook kLooks[] = {
    {0xd84315, 0x263238, 0xe0ac69, 0x3e2723, 1.78f, false, false},
    {0x1e88e5, 0x5d4037, 0xf1c27d, 0x212121, 1.70f, true, false},
    {0x43a047, 0x37474f, 0x8d5524, 0x111111, 1.82f, false, true},
    {0xfdd835, 0x1a237e, 0xc68642, 0x4e342e, 1.64f, true, false},
    {0x8e24aa, 0x424242, 0xffdbac, 0xb71c1c, 1.72f, false, false},
    {0x00acc1, 0x6d4c41, 0x5c3a1e, 0x000000, 1.75f, false, true},
    {0xf4511e, 0x0d47a1, 0xe0ac69, 0xffb300, 1.36f, true, false},  // a pupil
    {0xec407a, 0x212121, 0xf1c27d, 0x6d4c41, 1.60f, false, false},
};

std::string hexName(uint32_t v) {
  char b[16];
  // Zero padding keeps names at six digits: 0x00acc1 becomes "00ACC1" and black "000000".
  std::snprintf(b, sizeof b, "%06X", unsigned(v & 0xffffffu));
  return b;
}

// The name depends on the colour alone, so equal colours ask for the same material, such as
// 0x212121, which is hair in one look and trousers in another.
std::shared_ptr<engine::Material> cloth(uint32_t v) { return sharedMaterial("Figure_" + hexName(v), {rgb(v)}); }

void part(engine::Scene& s, SceneObject& parent, const char* name, const char* shape, Vec3 pos, Vec3 scale,
          uint32_t colour, const std::string& tag, MeshList& meshes) {
  SceneObject& o = makeChild(s, parent, name, pos);
  o.transform().setLocalScale(scale);
  o.setTag(tag);
  addRenderer(o, primitiveMesh(shape), cloth(colour), &meshes);
}

// A limb that turns about its top: the pivot, and the visible part hanging below.
SceneObject& limb(engine::Scene& s, SceneObject& parent, const char* name, Vec3 pivot, Vec3 size, uint32_t colour,
                  const std::string& tag, MeshList& meshes) {
  // The pivot stays unscaled and the size goes to the child mesh, hung half its length lower.
  // Turning the pivot then swings the limb from its top end.
  SceneObject& o = makeChild(s, parent, name, pivot);
  o.setTag(tag);
  part(s, o, "Mesh", "box", {0.f, -size.y * 0.5f, 0.f}, size, colour, tag, meshes);
  return o;
}

// Upright figure, feet at the origin, facing +Z.
void standingFigure(engine::Scene& s, SceneObject& root, const FigureLook& l, MeshList& meshes) {
  // Proportions are written for a 1.75 m person. The 1.36 m figure gets k = 0.777, with hips at
  // 0.68 m and shoulders at 1.13 m.
  const float k = l.height / 1.75f;
  const std::string tag = "Untagged";
  const float hip = 0.88f * k, shoulder = 1.45f * k;
  // The leg is as long as the hip is high, so the feet touch y = 0 at any height.
  limb(s, root, "LegLeft", {-0.1f * k, hip, 0.f}, {0.14f * k, hip, 0.16f * k}, l.trousers, tag, meshes);
  limb(s, root, "LegRight", {0.1f * k, hip, 0.f}, {0.14f * k, hip, 0.16f * k}, l.trousers, tag, meshes);
  // At k = 1 the torso spans 0.87 to 1.50 m, slightly past hip and shoulder, which hides the
  // joints.
  part(s, root, "Torso", "box", {0.f, (hip + shoulder) * 0.5f + 0.02f * k, 0.f},
       {0.42f * k, shoulder - hip + 0.06f * k, 0.24f * k}, l.shirt, tag, meshes);
  limb(s, root, "ArmLeft", {-0.27f * k, shoulder, 0.f}, {0.1f * k, 0.6f * k, 0.12f * k}, l.shirt, tag, meshes);
  limb(s, root, "ArmRight", {0.27f * k, shoulder, 0.f}, {0.1f * k, 0.6f * k, 0.12f * k}, l.shirt, tag, meshes);
  part(s, root, "Head", "sphere", {0.f, shoulder + 0.17f * k, 0.f}, Vec3(0.25f * k), l.skin, tag, meshes);
  part(s, root, "Hair", "box", {0.f, shoulder + 0.28f * k, -0.02f * k}, {0.24f * k, 0.08f * k, 0.24f * k}, l.hair,
       tag, meshes);
  if (l.hat)
    part(s, root, "Hat", "cylinder", {0.f, shoulder + 0.34f * k, 0.f}, {0.3f * k, 0.04f * k, 0.3f * k}, l.trousers,
         tag, meshes);
  if (l.bag)
    part(s, root, "Bag", "box", {0.f, shoulder - 0.25f * k, -0.19f * k}, {0.3f * k, 0.36f * k, 0.14f * k}, l.hair,
         tag, meshes);
}

// Sitting on a seat whose cushion top is 0.5 m above the floor at the origin.
void seatedFigure(engine::Scene& s, SceneObject& root, const FigureLook& l, MeshList& meshes) {
  // Capped at 1, so a look taller than 1.75 m sits no higher than one of that height.
  const float k = std::min(l.height / 1.75f, 1.f);
  const std::string tag = "Seat";
  for (int side : {-1, 1}) {
    const float x = 0.1f * float(side) * k;
    part(s, root, side < 0 ? "ThighLeft" : "ThighRight", "box", {x, 0.56f, 0.2f * k - 0.1f},
         {0.14f * k, 0.14f * k, 0.46f * k}, l.trousers, tag, meshes);
    // The shin's height is not scaled: it always fills the 0.5 m from floor to cushion. Likewise
    // the torso's underside stays at 0.56 m, so smaller figures don't sink into the seat or float
    // above it.
    part(s, root, side < 0 ? "ShinLeft" : "ShinRight", "box", {x, 0.25f, 0.42f * k - 0.1f},
         {0.13f * k, 0.5f, 0.14f * k}, l.trousers, tag, meshes);
    part(s, root, side < 0 ? "ArmLeft" : "ArmRight", "box", {0.27f * float(side) * k, 0.85f + 0.2f * k, 0.05f - 0.1f},
         {0.1f * k, 0.5f * k, 0.12f * k}, l.shirt, tag, meshes);
  }
  part(s, root, "Torso", "box", {0.f, 0.56f + 0.3f * k, -0.14f}, {0.42f * k, 0.6f * k, 0.24f * k}, l.shirt, tag,
       meshes);
  part(s, root, "Head", "sphere", {0.f, 0.56f + 0.75f * k, -0.14f}, Vec3(0.25f * k), l.skin, tag, meshes);
  part(s, root, "Hair", "box", {0.f, 0.56f + 0.86f * k, -0.16f}, {0.24f * k, 0.08f * k, 0.24f * k}, l.hair, tag,
       meshes);
}

}  // namespace

PassengerTemplates makePassengerTemplates(MeshList& meshes) {
  PassengerTemplates out;
  engine::Scene scratch("PassengerTemplates");
  int i = 0;
  for (const FigureLook& l : kLooks) {
    SceneObject& seated = scratch.createObject("SeatedPassenger" + std::to_string(i));
    seated.setTag("Seat");
    seatedFigure(scratch, seated, l, meshes);
    // Made before the walker, whose controller needs it as prefabSeatPassenger.
    auto seatedTemplate = engine::makeTemplate(seated, "");
    out.seated.push_back(seatedTemplate);

    SceneObject& root = scratch.createObject("Passenger" + std::to_string(i));
    standingFigure(scratch, root, l, meshes);
    SceneObject& body = makeChild(scratch, root, "Body");
    // The tag and the collider are on this child, while the visible parts of the walker are
    // "Untagged". As a trigger the capsule reports overlaps without pushing anything.
    body.setTag("Passenger");
    auto& capsule = body.addComponent<engine::CapsuleCollider>();
    capsule.isTrigger = true;
    capsule.radius = 0.25f;
    capsule.height = l.height;
    // Raised by half the height, so the capsule runs from the feet to the full height of the look.
    capsule.center = {0.f, l.height * 0.5f, 0.f};
    auto& animator = root.addComponent<PassengerAnimator>();
    auto& p = root.addComponent<PassengerController>();
    p.animator = &animator;
    p.prefabSeatPassenger = seatedTemplate;
    p.walkingSpeed = kPassengerWalkingSpeed;
    p.lookAtSpeed = kPassengerLookAtSpeed;
    out.walkers.push_back(engine::makeTemplate(root, ""));
    ++i;
  }
  return out;
}

// Entries must not be null. A stop without a "PassengerSpawner" child is skipped. Run it once per
// stop, since each run adds a component to the holder.
void wireSpawners(const std::vector<BusStop*>& stops, const PassengerTemplates& t) {
  for (BusStop* stop : stops) {
    engine::Transform* holder = stop->transform().findChild("PassengerSpawner");
    if (!holder) continue;
    auto& sp = holder->object().addComponent<PassengerSpawner>();
    sp.listOfPrefabPassengers = t.walkers;
    sp.listOfPassengersSpawnPoints.clear();
    // rfind with position 0 tests for a prefix: "SpawnPoint2" is taken, "OldSpawnPoint" is not.
    // Just the holder's direct children are looked at.
    for (engine::Transform* c : holder->children())
      if (c->object().name().rfind("SpawnPoint", 0) == 0) sp.listOfPassengersSpawnPoints.push_back(c);
  }
}

}  // namespace content
