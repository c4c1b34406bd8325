#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "physics_fixture.hpp"

using namespace engine;

namespace {

// Records crossings as "enter:Other" / "leave:Other" and can act on them.
struct Listener : Component {
  std::vector<std::string> log;
  std::vector<std::string>* out = &log;  // may outlive the listener
  std::function<void(Collider&, bool)> onEvent;
  void onTriggerEnter(Collider& c) override {
    out->push_back("enter:" + c.object().name());
    if (onEvent) onEvent(c, true);
  }
  void onTriggerLeave(Collider& c) override {
    out->push_back("leave:" + c.object().name());
    if (onEvent) onEvent(c, false);
  }
};

using Log = std::vector<std::string>;

struct TriggerTest : PhysicsFixture {
  // A free-flying probe crossing the trigger volume along +Z.
  SceneObject& probe(const std::string& name, float z, float speed) {
    auto& o = box(name, {0, 1, z}, {0.5f, 0.5f, 0.5f}, 1.f);
    auto* rb = o.component<RigidBody>();
    rb->useGravity = false;
    rb->setVelocity({0, 0, speed});
    return o;
  }
};

}  // namespace

TEST_F(TriggerTest, CrossingAt10MetresPerSecondReportsOneEnterAndOneLeaveToBothSides) {
  auto& volume = box("Volume", {0, 1, 0}, {4, 4, 4}, 0.f, true);
  auto& heard = volume.addComponent<Listener>();
  auto& p = probe("Probe", -10, 10.f);
  auto& felt = p.addComponent<Listener>();
  steps(50);  // half-way: inside
  EXPECT_EQ(heard.log, (Log{"enter:Probe"}));
  steps(100);
  EXPECT_EQ(heard.log, (Log{"enter:Probe", "leave:Probe"}));
  EXPECT_EQ(felt.log, (Log{"enter:Volume", "leave:Volume"}));
}

TEST_F(TriggerTest, EventsComeAfterTheStepWithTheOtherCollidersTag) {
  auto& volume = box("Volume", {0, 1, 0}, {4, 4, 4}, 0.f, true);
  auto& heard = volume.addComponent<Listener>();
  auto& p = probe("Bus", -3, 10.f);
  p.setTag("Player");
  std::string tag;
  heard.onEvent = [&](Collider& c, bool enter) {
    if (enter) tag = c.tag();
  };
  steps(5);
  EXPECT_EQ(tag, "Player");
}

TEST_F(TriggerTest, AHopFromOneVolumeIntoTheNextInOneStepLeavesBeforeItEnters) {
  Log both;
  auto& first = box("First", {0, 1, 0}, {2, 2, 2}, 0.f, true);
  auto& second = box("Second", {3, 1, 0}, {2, 2, 2}, 0.f, true);
  first.addComponent<Listener>().onEvent = [&](Collider&, bool enter) { both.push_back(enter ? "enter:First" : "leave:First"); };
  second.addComponent<Listener>().onEvent = [&](Collider&, bool enter) { both.push_back(enter ? "enter:Second" : "leave:Second"); };
  auto& walker = box("Walker", {-3, 1, 0}, {0.4f, 0.4f, 0.4f}, 0.f);
  steps(1);
  walker.transform().setPosition({0, 1, 0});
  steps(1);
  ASSERT_EQ(both, (Log{"enter:First"}));
  walker.transform().setPosition({3, 1, 0});  // out of the first and into the second at once
  steps(1);
  EXPECT_EQ(both, (Log{"enter:First", "leave:First", "enter:Second"}));
}

// The calls of one step come in the order the colliders were made, not in the
// order they happen to lie in memory: colliders made after others were destroyed
// (whose places they may take) are heard last, run after run.
TEST_F(TriggerTest, CrossingsOfOneStepComeInTheOrderTheCollidersWereMade) {
  auto& volume = box("Volume", {0, 1, 0}, {8, 4, 4}, 0.f, true);
  auto& heard = volume.addComponent<Listener>();
  auto mover = [&](const std::string& name, int slot) {
    auto& o = box(name, {-3.f + float(slot), 1, -6}, {0.4f, 0.4f, 0.4f}, 1.f);
    o.component<RigidBody>()->useGravity = false;
    return &o;
  };
  // Places for the later ones: colliders made first and destroyed before them,
  // which the allocator hands out again (under the sanitizers' allocator, which
  // does not, the order of addresses happens to be right too).
  std::vector<SceneObject*> fillers;
  for (int i = 0; i < 300; ++i) fillers.push_back(&box("Filler", {100.f + 2.f * float(i), 1, 100}, {1, 1, 1}, 0.f));
  std::vector<SceneObject*> all;
  for (int i = 0; i < 6; ++i) all.push_back(mover("A" + std::to_string(i), i));
  steps(1);
  for (SceneObject* f : fillers) scene->destroyNow(*f);
  scene->destroyNow(*all[1]);
  scene->destroyNow(*all[3]);
  all.erase(all.begin() + 3);  // gone: not touched again
  all.erase(all.begin() + 1);
  all.push_back(mover("B0", 1));
  all.push_back(mover("B1", 3));
  for (SceneObject* o : all)
    if (RigidBody* rb = o->component<RigidBody>()) rb->setVelocity({0, 0, 10.f});
  steps(40);
  EXPECT_EQ(heard.log, (Log{"enter:A0", "enter:A2", "enter:A4", "enter:A5", "enter:B0", "enter:B1"}));
}

TEST_F(TriggerTest, DestroyingInsideACallbackIsSafeAndOthersHearTheLeave) {
  auto& volume = box("Volume", {0, 1, 0}, {4, 4, 4}, 0.f, true);
  auto& heard = volume.addComponent<Listener>();
  Log volumeLog;
  heard.out = &volumeLog;
  probe("A", -4, 10.f);
  auto& b = probe("B", -6, 10.f);
  auto& bHeard = b.addComponent<Listener>();
  // The volume destroys whatever enters it first, and then itself.
  heard.onEvent = [&](Collider& c, bool enter) {
    if (enter && c.object().name() == "A") scene->destroy(c.object());
    if (enter && c.object().name() == "B") scene->destroy(volume);
  };
  steps(100);
  EXPECT_EQ(volumeLog, (Log{"enter:A", "leave:A", "enter:B"}));
  EXPECT_EQ(bHeard.log, (Log{"enter:Volume", "leave:Volume"}));
  EXPECT_EQ(scene->findObject("A"), nullptr);
  EXPECT_EQ(world->stats().overlappingPairs, 0);
}

TEST_F(TriggerTest, DeactivatingOutsideAStepStillDeliversTheLeaveAndReactivatingEntersAgain) {
  auto& volume = box("Volume", {0, 1, 0}, {4, 4, 4}, 0.f, true);
  auto& heard = volume.addComponent<Listener>();
  auto& a = box("Resting", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, 1.f);
  a.component<RigidBody>()->useGravity = false;
  steps(3);
  ASSERT_EQ(heard.log, (Log{"enter:Resting"}));
  a.setActive(false);  // between steps, as a frame hook would
  steps(1);
  EXPECT_EQ(heard.log, (Log{"enter:Resting", "leave:Resting"}));
  a.setActive(true);
  steps(2);
  EXPECT_EQ(heard.log, (Log{"enter:Resting", "leave:Resting", "enter:Resting"}));
  // Destroyed between steps: the leave arrives before the frame frees the object.
  scene->destroy(a);
  steps(1);
  EXPECT_EQ(heard.log.back(), "leave:Resting");
  EXPECT_EQ(heard.log.size(), 4u);
}

TEST_F(TriggerTest, TriggersOnMovingBodiesSeeStandingAndWalkingColliders) {
  ground();
  // A trigger riding on a moving body passes over a standing figure without a body.
  auto& carrier = box("Carrier", {0, 1, -10}, {2, 1, 2}, 100.f);
  carrier.component<RigidBody>()->useGravity = false;
  carrier.component<RigidBody>()->setVelocity({0, 0, 5});
  auto& door = scene->createObject("Door", &carrier.transform());
  door.transform().setLocalPosition({0, 1.5f, 0});
  auto& doorBox = door.addComponent<BoxCollider>();
  doorBox.size = {1, 1, 1};
  doorBox.isTrigger = true;
  auto& heard = door.addComponent<Listener>();
  auto& figure = box("Figure", {0, 2.5f, 0}, {0.4f, 0.4f, 0.4f}, 0.f);
  figure.setTag("Passenger");
  steps(200);
  EXPECT_EQ(heard.log, (Log{"enter:Figure", "leave:Figure"}));

  // A collider moved by its transform walks through a static trigger.
  auto& gate = box("Gate", {20, 1, 0}, {1, 2, 1}, 0.f, true);
  auto& gateHeard = gate.addComponent<Listener>();
  auto& walker = box("Walker", {17, 1, 0}, {0.4f, 0.4f, 0.4f}, 0.f);
  for (int i = 0; i < 60; ++i) {
    walker.transform().setPosition({17.f + 0.1f * i, 1, 0});
    steps(1);
  }
  EXPECT_EQ(gateHeard.log, (Log{"enter:Walker", "leave:Walker"}));

  // It stands still a while, then walks back: once a mover, always watched.
  steps(30);
  for (int i = 60; i >= 0; --i) {
    walker.transform().setPosition({17.f + 0.1f * i, 1, 0});
    steps(1);
  }
  EXPECT_EQ(gateHeard.log, (Log{"enter:Walker", "leave:Walker", "enter:Walker", "leave:Walker"}));
}

TEST_F(TriggerTest, AVolumeRidingOnABodyGoesByItsOwnLayer) {
  // Two volumes hang under a body into the ground; only the one on a layer that meets the ground hears it.
  ground().setLayer(4);
  world->setLayersCollide(3, 4, false);
  auto& body = box("Body", {0, 3, 0}, {1, 1, 1}, 1.f);
  body.component<RigidBody>()->useGravity = false;
  Log log;
  for (int layer : {0, 3}) {
    auto& hanger = scene->createObject("Hanger" + std::to_string(layer), &body.transform());
    hanger.setLayer(layer);
    hanger.transform().setLocalPosition({0, -2.8f, 0});
    auto& v = hanger.addComponent<BoxCollider>();
    v.size = {1, 1, 1};
    v.isTrigger = true;
    hanger.addComponent<Listener>().out = &log;
  }
  steps(5);
  EXPECT_EQ(log, (Log{"enter:Ground"})) << "the body's own layer (0) meets the ground; layer 3 does not";
}
