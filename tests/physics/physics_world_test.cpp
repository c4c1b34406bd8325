#include <gtest/gtest.h>

#include "engine/physics/hinge.hpp"
#include "physics_fixture.hpp"

using namespace engine;

using PhysicsWorldTest = PhysicsFixture;

TEST_F(PhysicsWorldTest, BoxFallsOntoGroundComesToRestAndSleeps) {
  ground();
  auto& b = box("Box", {0, 5, 0}, {1, 1, 1}, 10.f);
  steps(50);
  EXPECT_LT(b.transform().position().y, 4.f) << "gravity moves the object";
  steps(300);
  // A cube with an edge of 1 rests with its centre half an edge above the ground.
  EXPECT_NEAR(b.transform().position().y, 0.5f, 0.03f);
  auto* rb = b.component<RigidBody>();
  EXPECT_TRUE(rb->sleeping());
  // Moving the object teleports the body and wakes it.
  b.transform().setPosition({3, 2, 0});
  steps(1);
  EXPECT_FALSE(rb->sleeping());
  EXPECT_NEAR(b.transform().position().x, 3.f, 1e-3f);
  EXPECT_LT(b.transform().position().y, 2.f);
}

TEST_F(PhysicsWorldTest, VelocitiesAndKinematicBodies) {
  auto& b = box("Box", {0, 0, 0}, {1, 1, 1}, 1.f);
  // There is no ground yet, so without this the box would fall while its speed is measured.
  b.component<RigidBody>()->useGravity = false;
  b.component<RigidBody>()->setVelocity({0, 0, 4});  // before it is simulated
  steps(50);
  // 50 steps are one second, so 4 metres per second gives 4 metres; a start velocity lost on the
  // first step would leave the box at 0.
  EXPECT_NEAR(b.transform().position().z, 4.f, 0.05f);
  EXPECT_NEAR(b.component<RigidBody>()->velocity().z, 4.f, 1e-3f);
  b.component<RigidBody>()->setAngularVelocity({0, 1, 0});
  steps(1);
  EXPECT_NEAR(b.component<RigidBody>()->angularVelocity().y, 1.f, 0.01f);

  // A kinematic pusher moved by its transform shoves a resting box aside.
  ground();
  auto& crate = box("Crate", {0, 0.5f, 20}, {1, 1, 1}, 5.f);
  auto& pusher = box("Pusher", {-3, 0.5f, 20}, {1, 1, 1}, 1.f);
  pusher.component<RigidBody>()->isKinematic = true;
  for (int i = 0; i < 100; ++i) {
    // The last pass has i = 99 and puts the pusher at -3 + 4.95 = 1.95. Its front face is then at
    // 2.45, beyond the crate's starting centre, so the crate must have moved.
    pusher.transform().setPosition({-3.f + 0.05f * i, 0.5f, 20});
    steps(1);
  }
  EXPECT_NEAR(pusher.transform().position().x, 1.95f, 1e-4f) << "kinematic bodies follow their transform";
  EXPECT_GT(crate.transform().position().x, 2.0f);
}

TEST_F(PhysicsWorldTest, ChildCollidersAndCentreOfMassShapeOneBody) {
  ground();
  // A T-shaped body from two child boxes; the heavy end is marked by the centre of mass.
  auto& body = scene->createObject("Body");
  body.transform().setPosition({0, 3, 0});
  auto& rb = body.addComponent<RigidBody>();
  rb.mass = 10.f;
  auto& a = scene->createObject("A", &body.transform());
  a.addComponent<BoxCollider>().size = {4, 0.2f, 0.2f};
  auto& b = scene->createObject("B", &body.transform());
  b.transform().setLocalPosition({1.9f, -0.5f, 0});
  b.addComponent<BoxCollider>().size = {0.2f, 1.f, 0.2f};
  // Placed low inside the leg, at the leg's own x. Without it the long bar would pull the centre
  // of mass sideways, off the leg.
  rb.setCenterOfMass({1.9f, -0.8f, 0});
  steps(300);
  // It lands standing on the leg under its centre of mass instead of toppling onto the bar.
  EXPECT_NEAR(b.transform().position().y, 0.5f, 0.08f);
  // The leg reaches from the body's origin down to 1 metre below it, so the origin rests at 1.0
  // and the leg's centre at 0.5.
  EXPECT_NEAR(body.transform().position().y, 1.0f, 0.08f);

  RayHit hit;
  ASSERT_TRUE(world->raycast({10, 0.5f, 0}, {-1, 0, 0}, 20.f, hit));
  EXPECT_EQ(hit.collider, b.component<BoxCollider>());
  // The collider belongs to the child, but the hit names the body of the parent that it is part
  // of.
  EXPECT_EQ(hit.body, &rb);
  // The leg's outer face is at 1.9 + 0.1 = 2.0, and the bar's top, hit by the next ray, at 1.0 +
  // 0.1 = 1.1.
  EXPECT_NEAR(hit.point.x, 2.0f, 0.05f);
  ASSERT_TRUE(world->raycast({-1.5f, 10, 0}, {0, -1, 0}, 20.f, hit));
  EXPECT_EQ(hit.collider, a.component<BoxCollider>());
  EXPECT_NEAR(hit.point.y, 1.1f, 0.08f);
}

TEST_F(PhysicsWorldTest, RaysSkipTriggersAndMaskedLayersAndAreExactOnLargeGround) {
  auto& g = ground();
  box("Volume", {0, 2, 0}, {4, 4, 4}, 0.f, true);
  auto& wall = box("Wall", {0, 1, 30}, {4, 2, 1}, 0.f);
  wall.setLayer(5);
  RayHit hit;
  ASSERT_TRUE(world->raycast({0, 10, 0}, {0, -1, 0}, 20.f, hit));
  EXPECT_EQ(&hit.collider->object(), &g);
  // With triggers included the same ray stops at the volume's top, at height 2 + 2 = 4, which is 6
  // metres below its start.
  ASSERT_TRUE(world->raycast({0, 10, 0}, {0, -1, 0}, 20.f, hit, kAllLayers, true));
  EXPECT_EQ(hit.collider->object().name(), "Volume");
  EXPECT_NEAR(hit.distance, 6.f, 1e-3f);
  // The mask has one bit per layer to be hit: first all but layer 5, then layer 5 alone. The
  // wall's near face is 9.5 metres away, so range plays no part.
  EXPECT_FALSE(world->raycast({0, 1, 20}, {0, 0, 1}, 20.f, hit, ~(1u << 5)));
  EXPECT_TRUE(world->raycast({0, 1, 20}, {0, 0, 1}, 20.f, hit, 1u << 5));
  EXPECT_FALSE(world->raycast({0, 1, 20}, {0, 0, 0}, 20.f, hit)) << "no direction, no hit";
  // Far from the origin the ground still reads its true height.
  ASSERT_TRUE(world->raycast({2400, 1, -2400}, {0, -1, 0}, 5.f, hit));
  EXPECT_NEAR(hit.point.y, 0.f, 1e-3f);
}

TEST_F(PhysicsWorldTest, LayerMatrixDecidesWhatCollides) {
  ground();
  auto& a = box("A", {0, 2, 0}, {1, 1, 1}, 1.f);
  auto& b = box("B", {5, 2, 0}, {1, 1, 1}, 1.f);
  b.setLayer(3);
  // Set for (0, 3) and read back as (3, 0), since the pair has no order. Layer 3 still collides
  // with itself.
  world->setLayersCollide(0, 3, false);
  EXPECT_FALSE(world->layersCollide(3, 0));
  EXPECT_TRUE(world->layersCollide(3, 3));
  steps(100);
  EXPECT_NEAR(a.transform().position().y, 0.5f, 0.05f);
  EXPECT_LT(b.transform().position().y, -5.f) << "layer 3 passes through the ground of layer 0";
}

TEST_F(PhysicsWorldTest, MeshAndShapeCollidersHoldBodies) {
  // A static triangle-mesh floor 10 m square at height 1.
  auto& floor = scene->createObject("Floor");
  auto& mesh = floor.addComponent<MeshCollider>();
  mesh.vertices = {{-5, 1, -5}, {5, 1, -5}, {5, 1, 5}, {-5, 1, 5}};
  // Index 99 lies past the four vertices; only that triangle is dropped, and the other two still
  // cover the whole square.
  mesh.indices = {0, 2, 1, 0, 3, 2, 0, 1, 99};  // the last triangle is bad and skipped
  struct Case {
    const char* name;
    float restHeight;
  };
  auto& s = scene->createObject("Sphere");
  s.transform().setPosition({-3, 4, 0});
  s.addComponent<SphereCollider>().radius = 0.5f;
  s.addComponent<RigidBody>();
  auto& c = scene->createObject("Capsule");
  c.transform().setPosition({0, 4, 0});
  auto& cap = c.addComponent<CapsuleCollider>();
  cap.height = 2.f;
  cap.radius = 0.3f;
  cap.direction = 0;  // lying along X
  c.addComponent<RigidBody>();
  auto& h = scene->createObject("Hull");
  h.transform().setPosition({3, 4, 0});
  h.addComponent<ConvexHullCollider>().points = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 0, 0.5f}, {0, 0.8f, 0}};
  h.addComponent<RigidBody>();
  steps(250);
  // Each rest height is the floor's 1 plus the distance from the object's origin to its underside:
  // 0.5 for the sphere, the 0.3 radius for the lying capsule and 0 for the hull, whose base is at
  // its origin.
  for (const Case& k : {Case{"Sphere", 1.5f}, Case{"Capsule", 1.3f}, Case{"Hull", 1.0f}}) {
    auto* o = scene->findObject(k.name);
    EXPECT_NEAR(o->transform().position().y, k.restHeight, 0.06f) << k.name;
  }
}

TEST_F(PhysicsWorldTest, HingeKeepsBodiesTogetherAndMeasuresItsAngle) {
  auto& a = box("A", {0, 10, 0}, {1, 1, 1}, 1.f);
  a.component<RigidBody>()->isKinematic = true;
  auto& b = box("B", {0, 10, -2}, {0.5f, 0.5f, 2}, 1.f);
  b.component<RigidBody>()->angularDrag = 0.9f;  // settles instead of swinging on
  auto& h = a.addComponent<Hinge>();
  h.connectedBody = b.component<RigidBody>();
  // In A's local space, so the pivot is at (0, 10, -1) in the world. B's centre starts one metre
  // behind it, level with it.
  h.anchor = {0, 0, -1};
  h.axis = {1, 0, 0};  // swings down under gravity
  steps(1);
  EXPECT_TRUE(h.connected());
  EXPECT_NEAR(h.angle(), 0.f, 0.5f);
  steps(300);
  // The pendulum hangs below the anchor, one metre away from it.
  const Vec3 p = b.transform().position();
  EXPECT_NEAR(glm::length(p - Vec3(0, 10, -1)), 1.f, 0.05f);
  // The length check alone would also pass if B never moved. With an arm of one metre, falling
  // below 9.3 means a swing of more than about 44 degrees.
  EXPECT_LT(p.y, 9.3f);
  // The sign depends on the direction of the axis, so only the size of the angle is checked.
  EXPECT_GT(std::abs(h.angle()), 45.f);
}

namespace {
// Switches its object's collider off when created, before it ever went live.
struct SwitchOffCollider : Component {
  void onCreate() override { object().component<BoxCollider>()->setEnabled(false); }
};
}  // namespace

// A scene readied before it shows has its still colliders in the world ahead of
// their onEnable; one a hook switched off before going live is gone by the first
// step, and a collider under a body is left to the body.
TEST_F(PhysicsWorldTest, StillCollidersOfAReadiedSceneAreInPlaceAndOnlyTheLiveOnesStay) {
  auto next = std::make_unique<Scene>("next");
  next->setBuilding(true);
  scenarios::box(*next, "Wall", {0, 1, 30}, {4, 2, 1}, 0.f);
  scenarios::box(*next, "Gate", {0, 1, 10}, {4, 2, 1}, 0.f).addComponent<SwitchOffCollider>();
  auto& crate = scenarios::box(*next, "Crate", {0, 5, 0}, {1, 1, 1}, 1.f);
  auto& readied = next->service<PhysicsWorld>();
  const auto now = std::chrono::steady_clock::now();
  EXPECT_FALSE(readied.prepare(now - std::chrono::seconds(1)));
  EXPECT_TRUE(readied.prepare(now + std::chrono::seconds(60)));
  EXPECT_EQ(readied.stats().colliders, 2);  // the wall and the gate; the crate waits for its body

  next->setBuilding(false);
  Engine::get().scenes().setActive(std::move(next));
  scene = Engine::get().activeScene();
  scene->finishCreation();
  steps(1);
  world = &scene->service<PhysicsWorld>();
  EXPECT_EQ(world, &readied);
  EXPECT_EQ(world->stats().colliders, 2);  // the wall and the crate
  EXPECT_EQ(world->stats().bodies, 1);
  EXPECT_NE(crate.component<BoxCollider>()->attachedBody(), nullptr);
  RayHit hit;
  ASSERT_TRUE(world->raycast({0, 1, 0}, {0, 0, 1}, 50.f, hit));
  EXPECT_EQ(hit.collider->object().name(), "Wall");
  // Switched on again later, the gate comes back as any collider does.
  scene->findObject("Gate")->component<BoxCollider>()->setEnabled(true);
  steps(1);
  ASSERT_TRUE(world->raycast({0, 1, 0}, {0, 0, 1}, 50.f, hit));
  EXPECT_EQ(hit.collider->object().name(), "Gate");
}

namespace {
// Puts its object in place when created, after the readied scene's colliders were built.
struct PutInPlace : Component {
  void onCreate() override { transform().setPosition({0, 1, 20}); }
};
}  // namespace

// A still collider that a hook puts in place before going live stays still
// there: it is not taken for one that moves and followed every step.
TEST_F(PhysicsWorldTest, AReadiedStillColliderPutInPlaceByAHookStaysStillWhereItWasPut) {
  auto next = std::make_unique<Scene>("next");
  next->setBuilding(true);
  scenarios::box(*next, "Sign", {0, 1, 40}, {4, 2, 1}, 0.f).addComponent<PutInPlace>();
  auto& readied = next->service<PhysicsWorld>();
  EXPECT_TRUE(readied.prepare(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
  next->setBuilding(false);
  Engine::get().scenes().setActive(std::move(next));
  scene = Engine::get().activeScene();
  scene->finishCreation();
  steps(2);
  world = &scene->service<PhysicsWorld>();
  EXPECT_EQ(world->stats().movedColliders, 0);
  RayHit hit;
  ASSERT_TRUE(world->raycast({0, 1, 0}, {0, 0, 1}, 50.f, hit));
  EXPECT_NEAR(hit.distance, 19.5f, 0.01f);
  // Moved later, it follows its transform as any still collider does.
  scene->findObject("Sign")->transform().setPosition({0, 1, 30});
  steps(1);
  EXPECT_EQ(world->stats().movedColliders, 1);
}

// Touching pairs: a body on the ground touches it; a collider moved by its
// transform (a walking figure) gets no contact with still ground, which could
// neither push it nor tell anyone, but still meets a body in its way.
TEST_F(PhysicsWorldTest, CollidersMovedByTheirTransformTouchOnlyBodies) {
  auto& g = ground();
  auto& crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 10.f);
  auto& walker = box("Walker", {5, 0.45f, 0}, {0.4f, 1.f, 0.4f}, 0.f);
  steps(30);
  auto touching = [&](SceneObject& a, SceneObject& b) {
    Collider* ca = a.component<Collider>();
    Collider* cb = b.component<Collider>();
    for (const auto& [x, y] : world->touchingColliders())
      if ((x == ca && y == cb) || (x == cb && y == ca)) return true;
    return false;
  };
  EXPECT_TRUE(touching(crate, g));
  bool onGround = false, onCrate = false;
  for (int i = 0; i < 25; ++i) {  // the walker moves along the ground into the crate
    walker.transform().setPosition({5.f - 0.2f * i, 0.45f, 0});
    steps(1);
    onGround = onGround || touching(walker, g);
    onCrate = onCrate || touching(walker, crate);
  }
  EXPECT_FALSE(onGround);
  EXPECT_TRUE(onCrate) << "it pushes into the crate";
}

// Two still colliders on one object share its move flag: when one goes, the
// other still follows the object once it moves.
TEST_F(PhysicsWorldTest, AStillColliderKeepsFollowingItsObjectAfterItsNeighbourGoes) {
  ground();
  auto& crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 10.f);
  auto& post = box("Post", {5, 0.45f, 0}, {0.4f, 1.f, 0.4f}, 0.f);
  auto& second = post.addComponent<BoxCollider>();
  second.size = {0.4f, 1.f, 0.4f};
  steps(30);
  scene->destroy(second);
  steps(2);
  bool onCrate = false;
  for (int i = 0; i < 25; ++i) {
    post.transform().setPosition({5.f - 0.2f * i, 0.45f, 0});
    steps(1);
    for (const auto& [x, y] : world->touchingColliders())
      onCrate = onCrate || (x == post.component<Collider>() && y == crate.component<Collider>()) ||
                (y == post.component<Collider>() && x == crate.component<Collider>());
  }
  EXPECT_TRUE(onCrate) << "the post stayed where it was built";
}
