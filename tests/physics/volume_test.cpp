// Still trigger volumes: exact shapes (not their bounding boxes), bodies that
// fall asleep inside, and volumes that start moving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math.hpp"
#include "physics_fixture.hpp"

using namespace engine;

namespace {

struct Count : Component {
  int enters = 0, leaves = 0;
  void onTriggerEnter(Collider&) override { ++enters; }
  void onTriggerLeave(Collider&) override { ++leaves; }
  int inside() const { return enters - leaves; }
};

struct VolumeTest : PhysicsFixture {
  SceneObject& floatingBox(const std::string& name, const Vec3& at, const Vec3& size, float yaw) {
    auto& o = box(name, at, size, 1.f);
    o.transform().setEulerAngles({0, yaw, 0});
    o.component<RigidBody>()->useGravity = false;
    return o;
  }
};

}  // namespace

TEST_F(VolumeTest, TurnedBoxesMeetOnlyWhenTheyReallyOverlap) {
  // A 4 m volume turned 45 degrees: its corners reach 2.83 m along X, its flat sides 2 m along the diagonal.
  struct Case {
    Vec3 probeAt;
    float probeYaw;
    bool inside;
  };
  const Case cases[] = {
      {{2.6f, 1, 0}, 0.f, true},       // against a corner
      {{2.3f, 1, 2.3f}, 0.f, false},   // bounding boxes overlap, the boxes do not
      {{1.6f, 1, 1.6f}, 45.f, true},   // face to face, just inside
      {{1.9f, 1, 1.9f}, 45.f, false},  // face to face, just apart
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.probeAt.x << "," << c.probeAt.z << " yaw " << c.probeYaw);
    Engine::get().reset();
    SetUp();
    auto& volume = box("Volume", {0, 1, 0}, {4, 2, 4}, 0.f, true);
    volume.transform().setEulerAngles({0, 45, 0});
    auto& heard = volume.addComponent<Count>();
    floatingBox("Probe", c.probeAt, {1, 1, 1}, c.probeYaw);
    steps(2);
    EXPECT_EQ(heard.inside(), c.inside ? 1 : 0);
  }
}

TEST_F(VolumeTest, RoundVolumesAndShapesBesideBoxesAreSeen) {
  auto& sphere = scene->createObject("Sphere");
  sphere.transform().setPosition({0, 1, 0});
  auto& s = sphere.addComponent<SphereCollider>();
  s.radius = 1.f;
  s.isTrigger = true;
  auto& heard = sphere.addComponent<Count>();
  // A box at the sphere's bounding-box corner is outside it; closer in, inside.
  auto& p = floatingBox("Probe", {1.1f, 1, 1.1f}, {0.4f, 0.4f, 0.4f}, 0.f);
  steps(2);
  EXPECT_EQ(heard.inside(), 0);
  p.transform().setPosition({0.7f, 1, 0.7f});
  steps(2);
  EXPECT_EQ(heard.inside(), 1);
}

TEST_F(VolumeTest, ABodyAsleepInsideStaysInsideAndWakingToLeaveReportsIt) {
  ground();
  auto& volume = box("Volume", {0, 1, 0}, {6, 2, 6}, 0.f, true);
  auto& heard = volume.addComponent<Count>();
  auto& crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 10.f);
  steps(200);
  ASSERT_TRUE(crate.component<RigidBody>()->sleeping());
  EXPECT_EQ(heard.enters, 1);
  EXPECT_EQ(heard.leaves, 0);
  crate.component<RigidBody>()->setVelocity({0, 0, 8});
  steps(60);
  EXPECT_EQ(heard.enters, 1);
  EXPECT_EQ(heard.leaves, 1);
}

TEST_F(VolumeTest, AVolumeMovedByItsTransformFindsWhatItReaches) {
  ground();
  auto& crate = box("Crate", {10, 0.5f, 0}, {1, 1, 1}, 10.f);
  // Two volumes on one object; dropping one must not leave the other unwatched.
  auto& volume = box("Volume", {0, 1.6f, 0}, {2, 2, 2}, 0.f, true);  // clear of the ground
  auto& spare = volume.addComponent<SphereCollider>();
  spare.isTrigger = true;
  auto& heard = volume.addComponent<Count>();
  steps(200);
  ASSERT_TRUE(crate.component<RigidBody>()->sleeping());
  EXPECT_EQ(heard.inside(), 0);
  spare.setEnabled(false);
  steps(1);
  volume.transform().setPosition({10, 1.6f, 0});
  steps(2);
  EXPECT_EQ(heard.inside(), 1);
}

// A body gliding past a row of volumes hears each one, also those added and
// removed on its way: what it remembers of its neighbourhood goes with them.
TEST_F(VolumeTest, ABodyGlidingPastARowOfVolumesHearsEachOneAddedOrRemovedOnTheWay) {
  std::vector<Count*> heard;
  std::vector<SceneObject*> volumes;
  for (int i = 0; i < 12; ++i) {
    auto& v = box("Volume" + std::to_string(i), {0, 1, 4.f + 3.f * float(i)}, {2, 2, 1}, 0.f, true);
    heard.push_back(&v.addComponent<Count>());
    volumes.push_back(&v);
  }
  auto& justAhead = box("JustAhead", {0, 1, 2.4f}, {2, 2, 0.6f}, 0.f, true);
  auto& probe = floatingBox("Probe", {0, 1, 0}, {1, 1, 1}, 0.f);
  probe.component<RigidBody>()->setVelocity({0, 0, 10});
  steps(3);
  scene->destroy(justAhead);
  scene->destroy(*volumes[5]);
  heard[5] = nullptr;
  // Where the body is now: heard at once, not once it has moved on.
  auto& here = box("Here", probe.transform().position(), {2, 2, 2}, 0.f, true);
  auto& hereHeard = here.addComponent<Count>();
  steps(1);
  EXPECT_EQ(hereHeard.enters, 1);
  steps(230);
  ASSERT_GT(probe.transform().position().z, 42.f);  // past the last one
  for (int i = 0; i < 12; ++i) {
    if (!heard[i]) continue;
    SCOPED_TRACE(i);
    EXPECT_EQ(heard[i]->enters, 1);
    EXPECT_EQ(heard[i]->leaves, 1);
  }
  EXPECT_EQ(hereHeard.leaves, 1);
}

TEST_F(VolumeTest, ANewWorldTakesTheLayerTablesMatrixForVolumesToo) {
  // Layer 4's volumes are not for layer 6's bodies: a body there crosses without a word.
  Engine::get().layers().setCollide(4, 6, false);
  Engine::get().scenes().setActive(std::make_unique<Scene>("layers"));
  scene = Engine::get().activeScene();
  world = &scene->service<PhysicsWorld>();
  EXPECT_FALSE(world->layersCollide(6, 4));
  EXPECT_TRUE(world->layersCollide(6, 0));
  auto& volume = box("Volume", {0, 1, 0}, {4, 2, 4}, 0.f, true);
  volume.setLayer(4);
  auto& heard = volume.addComponent<Count>();
  auto& masked = floatingBox("Masked", {-6, 1, 0}, {1, 1, 1}, 0.f);
  masked.setLayer(6);
  auto& seen = floatingBox("Seen", {-6, 1, 1}, {1, 1, 1}, 0.f);
  for (auto* o : {&masked, &seen}) o->component<RigidBody>()->setVelocity({6, 0, 0});
  steps(120);
  EXPECT_EQ(heard.enters, 1) << "only the default layer's body came in";
  EXPECT_EQ(heard.leaves, 1);
  // A reset brings back a matrix where every layer meets every other.
  Engine::get().reset();
  EXPECT_TRUE(Engine::get().layers().collide(4, 6));
}
