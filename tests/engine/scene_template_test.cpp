/*
 * Makes copies of object subtrees, by instantiate from a template and by cloneObject from a live
 * object, and checks where the copied references point. The fixture writes a Bus template into a
 * temporary data folder and points the Engine's resources at it, so a field holding {"name":
 * "Bus"} becomes a shared ObjectTemplate. Ids inside a template resolve to the objects of the copy
 * being made, and hooks run once the copy is complete. A copy that fails must take away its own
 * objects and leave the rest of the scene alone.
 */
#include <gtest/gtest.h>

#include "engine/scene_file.hpp"
#include "engine/scene_manager.hpp"
#include "tests/engine/scene_test_types.hpp"

using namespace engine;
using namespace scenetest;

namespace {

// A bus whose door refers to the bus root and to a component of its own subtree.
const char* kBusTemplate = R"({"format": 1, "objects": [
  {"id": 1, "name": "Bus", "components": [{"id": 5, "type": "Part", "fields": {"label": "bus"}}],
   "children": [{"id": 2, "name": "Door", "position": [0, 0, 2],
     "components": [{"type": "Part", "fields": {"target": {"object": 1}, "buddy": {"component": 5}}}]}]}
]})";

struct TemplateTest : ::testing::Test {
  Scene* scene = nullptr;
  TempDir data;
  void SetUp() override {
    Engine::get().reset();
    hookLog().clear();
    registerTypes(Engine::get().registry());
    // The name "Bus" is looked up as templates/Bus.json under the data folder, so the file's place
    // and name matter.
    data.file("templates/Bus.json", kBusTemplate);
    Engine::get().resources().setDataDir(data.path.string());
    Engine::get().scenes().setActive(std::make_unique<Scene>("test"));
    scene = Engine::get().activeScene();
  }
  void TearDown() override { Engine::get().reset(); }
};

}  // namespace

TEST_F(TemplateTest, FieldNamesTemplateAndEachInstanceIsItsOwnSubtree) {
  auto roots = buildScene(*scene, parseSceneText(R"({"format": 1, "objects": [
      {"name": "Garage", "components": [{"type": "Part", "fields": {"spawn": {"name": "Bus"}}}]}]})",
                                                  "garage.json"));
  Part* garage = roots[0]->component<Part>();
  // Building the scene has already loaded the template: the field holds the object itself, not a
  // name to be looked up later.
  ASSERT_TRUE(garage->spawn);
  EXPECT_EQ(garage->spawn, Engine::get().resources().objectTemplate("Bus"));  // cached, shared
  // Drops the garage's own hooks, so the log below holds only those of the first bus.
  hookLog().clear();

  SceneObject& a = instantiate(*scene, *garage->spawn, &roots[0]->transform());
  // Hooks run once the whole subtree and its fields are in place: creates before enables.
  EXPECT_EQ(hookLog(), (std::vector<std::string>{"Bus.create", "Door.create", "Bus.enable", "Door.enable"}));
  Part* bus = a.component<Part>();
  // Bus already had its door when its onCreate ran.
  EXPECT_EQ(bus->childrenAtCreate, 1u);
  SceneObject& b = instantiate(*scene, *garage->spawn);
  EXPECT_EQ(a.transform().parent(), &roots[0]->transform());
  EXPECT_EQ(b.transform().parent(), nullptr);
  // Both buses come from the same ids 1 and 5, yet each door must refer to its own bus and not to
  // the other copy's.
  for (SceneObject* root : {&a, &b}) {
    Part* door = root->transform().findChild("Door")->object().component<Part>();
    EXPECT_EQ(door->target.get(), root);
    EXPECT_EQ(door->buddy.get(), root->component<Part>());
    EXPECT_TRUE(door->targetAtCreate);
  }
}

TEST_F(TemplateTest, TemplateNamesCannotLeaveTheDataFolder) {
  // One name climbs out with "..", one is an absolute path and one is well formed but has no file;
  // each must fail the whole build.
  for (const char* name : {"../Bus", "/etc/passwd", "Missing"}) {
    SCOPED_TRACE(name);
    // The name is pasted into the JSON unescaped, so a name added to the list must not contain
    // quotes or backslashes.
    const std::string text = std::string(R"({"format": 1, "objects": [{"name": "G", "components": [
        {"type": "Part", "fields": {"spawn": {"name": ")") + name + R"("}}}]}]})";
    EXPECT_THROW(buildScene(*scene, parseSceneText(text, "g.json")), SceneFileError);
    EXPECT_TRUE(scene->objects().empty());
  }
}

TEST_F(TemplateTest, CloneRemapsReferencesInsideAndKeepsThoseOutside) {
  SceneObject& outside = scene->createObject("Outside");
  SceneObject& root = scene->createObject("Root");
  SceneObject& child = scene->createObject("Child", &root.transform());
  root.transform().setPosition({5, 0, 0});
  child.transform().setLocalPosition({0, 1, 0});
  Part& rp = root.addComponent<Part>();
  Part& cp = child.addComponent<Part>();
  // The references cover each direction: root to child, root to an object outside, a list mixing
  // both, and child back up to root.
  rp.buddy = &cp;
  rp.target = &outside;
  rp.list = {Ref<SceneObject>(&child), Ref<SceneObject>(&outside)};
  rp.paint = std::make_shared<Paint>();
  cp.target = &root;
  cp.speed = 4.f;
  hookLog().clear();

  SceneObject& copy = cloneObject(root);
  SceneObject& copyChild = copy.transform().child(0).object();
  Part* rc = copy.component<Part>();
  Part* cc = copyChild.component<Part>();
  ASSERT_TRUE(rc && cc);
  EXPECT_NE(rc, &rp);
  EXPECT_EQ(rc->buddy.get(), cc);
  EXPECT_EQ(cc->target.get(), &copy);
  EXPECT_EQ(rc->target.get(), &outside);
  ASSERT_EQ(rc->list.size(), 2u);
  // List entries are remapped one by one: the child becomes its copy, while Outside stays the same
  // object.
  EXPECT_EQ(rc->list[0].get(), &copyChild);
  EXPECT_EQ(rc->list[1].get(), &outside);
  EXPECT_EQ(rc->paint, rp.paint);  // assets are shared, not copied
  EXPECT_EQ(cc->speed, 4.f);
  // The root's (5, 0, 0) plus the child's local (0, 1, 0).
  EXPECT_NEAR(glm::distance(copyChild.transform().position(), Vec3(5, 1, 0)), 0.f, 1e-5);
  // The original is untouched.
  EXPECT_EQ(rp.buddy.get(), &cp);
  EXPECT_EQ(cp.target.get(), &root);
  EXPECT_EQ(hookLog(), (std::vector<std::string>{"Root.create", "Child.create", "Root.enable", "Child.enable"}));

  // Under a parent the copy keeps the original's local pose.
  SceneObject& under = cloneObject(child, &outside.transform());
  EXPECT_EQ(under.transform().parent(), &outside.transform());
  // Keeping the child's world position (5, 1, 0) instead would give another local position under
  // Outside, which was never moved.
  EXPECT_EQ(under.transform().localPosition(), Vec3(0, 1, 0));
}

TEST_F(TemplateTest, FailedInstantiateInALiveSceneLeavesOthersPendingDestructionAlone) {
  // X and Y are valid as objects; the fault is Y's reference to id 42, which nothing has, so there
  // is something to undo.
  ObjectTemplate broken{"Broken", Json::parse(R"({"format": 1, "objects": [{"name": "X", "children": [
      {"name": "Y", "components": [{"type": "Part", "fields": {"target": {"object": 42}}}]}]}]})")};
  SceneObject& doomed = scene->createObject("Doomed");
  doomed.addComponent<Part>();
  Engine::get().frame(0.02);
  // Only marks the object; it stays in the scene until the frame ends.
  scene->destroy(doomed);
  hookLog().clear();
  EXPECT_THROW(instantiate(*scene, broken), SceneFileError);
  EXPECT_TRUE(hookLog().empty());  // Doomed's onDestroy waits for the frame's end
  // The one object left is Doomed. Undoing the failed build by flushing every pending destruction
  // would have removed it too early.
  EXPECT_EQ(scene->objects().size(), 1u);
  Engine::get().frame(0.02);
  EXPECT_EQ(hookLog(), (std::vector<std::string>{"Doomed.destroy"}));
  EXPECT_TRUE(scene->objects().empty());
}
