#include <chrono>
#include <condition_variable>
#include <cmath>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <tuple>
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/json_text.hpp"
#include "engine/platform/host.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene_file.hpp"
#include "engine/scene_manager.hpp"
#include "tests/engine/scene_test_types.hpp"

using namespace engine;
using namespace scenetest;

namespace {

// Two roots; references run forwards (City/Stop → Depot) and backwards, and two
// fields share one paint from the asset table.
const char* kCity = R"({
  "format": 1,
  "assets": {"paint": [{"id": 1, "colour": "red"}, {"id": 2, "colour": "unused"}]},
  "objects": [
    {"id": 1, "name": "City", "position": [1, 2, 3], "children": [
      {"id": 2, "name": "Stop", "tag": "BusStop", "layer": "Road", "euler": [0, 90, 0], "scale": [2, 2, 2],
       "components": [{"id": 10, "type": "Part", "fields": {
         "speed": 2.5, "count": 3, "label": "north", "mode": "fast",
         "target": {"object": 3}, "buddy": {"component": 11}, "paint": {"id": 1},
         "list": [{"object": 1}, null, {"object": 3}]}}]}
    ]},
    {"id": 3, "name": "Depot", "active": false, "rotation": [0, 0, 0, 1],
     "components": [{"id": 11, "type": "Part", "enabled": false, "fields": {"paint": {"id": 1}, "target": {"object": 2}}},
                    {"type": "Marker", "fields": {"value": 7}}]}
  ]
})";

// An object with `levels` generations of single children below it.
std::string deepChildren(int levels) {
  std::string text = R"({"format": 1, "objects": [)";
  for (int i = 0; i < levels; ++i) text += R"({"name": "L", "children": [)";
  for (int i = 0; i < levels; ++i) text += "]}";
  return text + "]}";
}

struct SceneFileTest : ::testing::Test {
  Scene* scene = nullptr;
  void SetUp() override {
    Engine::get().reset();
    hookLog().clear();
    Paint::reads() = 0;
    // Types and layers must be known before a document that names them is built: an unknown type
    // or layer is an error, as the failure tests show.
    registerTypes(Engine::get().registry());
    Engine::get().layers().define(8, "Road");
    Engine::get().scenes().setActive(std::make_unique<Scene>("test"));
    scene = Engine::get().activeScene();
  }
  void TearDown() override { Engine::get().reset(); }
  // The source stands in for a file name and is what error messages quote. The returned roots
  // belong to the scene.
  std::vector<SceneObject*> build(const std::string& text, const std::string& source = "city.json") {
    return buildScene(*scene, parseSceneText(text, source));
  }
};

}  // namespace

TEST_F(SceneFileTest, BuildsTreePoseFieldsAndReferences) {
  auto roots = build(kCity);
  ASSERT_EQ(roots.size(), 2u);
  SceneObject& city = *roots[0];
  SceneObject& depot = *roots[1];
  SceneObject& stop = city.transform().child(0).object();
  EXPECT_EQ(stop.path(), "City/Stop");
  EXPECT_EQ(stop.tag(), "BusStop");
  EXPECT_EQ(stop.layer(), 8);
  // Stop gives no position of its own, so it sits at its parent City's (1, 2, 3).
  EXPECT_NEAR(glm::distance(stop.transform().position(), Vec3(1, 2, 3)), 0.f, 1e-5);
  // The euler angles are in degrees: 90 about Y points forward along +X.
  EXPECT_NEAR(stop.transform().forward().x, 1.f, 1e-5);
  EXPECT_EQ(stop.transform().localScale(), Vec3(2.f));
  EXPECT_FALSE(depot.activeSelf());

  Part* p = stop.component<Part>();
  Part* d = depot.component<Part>();
  ASSERT_TRUE(p && d);
  EXPECT_EQ(p->speed, 2.5f);
  EXPECT_EQ(p->count, 3);
  EXPECT_EQ(p->label, "north");
  EXPECT_EQ(p->mode, Mode::fast);
  // Object 3 and component 11 come later in the file than Stop, so these references can only be
  // settled once everything they may name exists.
  EXPECT_EQ(p->target.get(), &depot);
  EXPECT_EQ(p->buddy.get(), d);
  EXPECT_EQ(d->target.get(), &stop);
  // A null entry keeps its place as an empty reference, so later entries do not shift: three
  // slots, not two.
  ASSERT_EQ(p->list.size(), 3u);
  EXPECT_EQ(p->list[0].get(), &city);
  EXPECT_FALSE(p->list[1]);
  EXPECT_EQ(p->list[2].get(), &depot);
  EXPECT_FALSE(d->enabled());
  EXPECT_EQ(depot.component<Marker>()->value, 7);
  // One asset per table entry, shared by every field naming it; unused entries are not read.
  ASSERT_TRUE(p->paint);
  // Compares the pointers, so two equal but separate paints would fail here.
  EXPECT_EQ(p->paint, d->paint);
  EXPECT_EQ(p->paint->colour, "red");
  EXPECT_EQ(Paint::reads(), 1);

  // onCreate ran once everything was in place; the inactive object's part got no onEnable.
  EXPECT_EQ(p->speedAtCreate, 2.5f);
  EXPECT_TRUE(p->targetAtCreate);
  EXPECT_TRUE(d->targetAtCreate);
  // Depot's part is kept from onEnable twice over, by its inactive object and by its own enabled
  // flag, yet it is still created. No start appears because no frame has run.
  EXPECT_EQ(hookLog(), (std::vector<std::string>{"Stop.create", "Depot.create", "Stop.enable"}));
}

TEST_F(SceneFileTest, ErrorsNameFileObjectAndFieldAndLeaveNothingBehind) {
  struct Case {
    const char* what;
    std::string components;  // of City/Stop; Depot (id 3) and its Marker (id 20) come after it
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"unknown type", R"([{"type": "Nope"}])", {"City/Stop", "Nope"}},
      {"unknown field", R"([{"type": "Part", "fields": {"sped": 1}}])", {"City/Stop", "Part", "'sped'"}},
      {"wrong field type", R"([{"type": "Part", "fields": {"speed": "fast"}}])", {"City/Stop", "'speed'", "number"}},
      {"enum by unknown name", R"([{"type": "Part", "fields": {"mode": "medium"}}])", {"'mode'", "medium"}},
      {"dangling object", R"([{"type": "Part", "fields": {"target": {"object": 99}}}])", {"City/Stop", "'target'", "99"}},
      {"dangling component", R"([{"type": "Part", "fields": {"buddy": {"component": 98}}}])", {"'buddy'", "98"}},
      {"component of the wrong type", R"([{"type": "Part", "fields": {"buddy": {"component": 20}}}])", {"'buddy'", "wrong type"}},
      {"dangling asset", R"([{"type": "Part", "fields": {"paint": {"id": 5}}}])", {"'paint'", "5"}},
      {"bad asset definition", R"([{"type": "Part", "fields": {"paint": {"shade": 1}}}])", {"'paint'", "colour"}},
      {"element of a list", R"([{"type": "Part", "fields": {"list": [{"object": 1}, 4]}}])", {"'list'", "[1]"}},
      {"float beyond its range", R"([{"type": "Part", "fields": {"speed": 1e39}}])", {"City/Stop", "'speed'", "range"}},
      {"integer beyond 32 bits", R"([{"type": "Part", "fields": {"count": 3000000000}}])", {"'count'", "32-bit"}},
  };
  SceneObject& keep = scene->createObject("Keep");
  keep.addComponent<Part>();
  hookLog().clear();
  const size_t handlesBefore = HandleTable::shared().liveCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = R"({"format": 1, "objects": [{"id": 1, "name": "City", "children": [
        {"id": 2, "name": "Stop", "components": )" + c.components + R"(}]},
        {"id": 3, "name": "Depot", "components": [{"id": 20, "type": "Marker"}]}]})";
    try {
      build(text, "broken.json");
      ADD_FAILURE() << "loaded";
    } catch (const SceneFileError& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find("broken.json"), std::string::npos) << msg;
      for (auto& s : c.expected) EXPECT_NE(msg.find(s), std::string::npos) << msg << " lacks " << s;
    }
    ASSERT_EQ(scene->objects().size(), 1u);
    EXPECT_EQ(scene->components().size(), 1u);
    EXPECT_EQ(HandleTable::shared().liveCount(), handlesBefore);
    EXPECT_TRUE(hookLog().empty());
    EXPECT_FALSE(scene->building());
  }
}

TEST_F(SceneFileTest, RejectsMalformedDocuments) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{\"format\": 1, \"objects\": [", "not valid JSON"},
      {R"({"objects": []})", "format"},
      {R"({"format": 2, "objects": []})", "format"},
      {R"({"format": 1, "objects": [], "extra": 1})", "'extra'"},
      {R"({"format": 1, "objects": [{"name": "A", "colour": 1}]})", "'A': unknown key 'colour'"},
      {R"({"format": 1, "objects": [{"name": "A", "layer": "Nowhere"}]})", "layer"},
      {R"({"format": 1, "objects": [{"name": "A", "rotation": [0, 0, 0, 0]}]})", "rotation"},
      {R"({"format": 1, "objects": [{"id": 1, "name": "A"}, {"id": 1, "name": "B"}]})", "used twice"},
      {R"({"format": 1, "assets": {"glue": []}, "objects": []})", "'glue' is not registered"},
      {"1e400", "bad.json: not valid JSON"},
      {R"({"format": 1, "objects": [{"name": "A", "position": [1e400, 0, 0]}]})", "not valid JSON"},
      {R"({"format": 1, "objects": [{"name": "A", "position": [1e39, 0, 0]}]})", "'A': position"},
      {deepChildren(30000), "nested deeper than 512 levels"},
  };
  for (auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    try {
      build(text, "bad.json");
      ADD_FAILURE() << "loaded";
    } catch (const SceneFileError& e) {
      EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
    }
    EXPECT_TRUE(scene->objects().empty());
  }
  // Within the bound, a deep tree builds and goes again.
  auto roots = build(deepChildren(200), "deep.json");
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(scene->objects().size(), 200u);
  scene->destroyNow(*roots[0]);
  EXPECT_TRUE(scene->objects().empty());
}

// Entries of the asset table whose kind reads ahead: each used entry's asset is
// made exactly once, by its job on a worker or by `read` itself, and is the
// entry's whichever made it. A job that fails leaves the work, and the words
// for any trouble, to `read`; once a build fails, no job starts any more.
TEST_F(SceneFileTest, PreloadedAssetsAreMadeOnceWhicheverThreadMakesThem) {
  struct Made {
    std::mutex m;
    std::map<std::string, int> byJob, byRead;
    int jobs = 0;
  };
  auto made = std::make_shared<Made>();
  auto paintOf = [](const std::string& colour) {
    auto p = std::make_shared<Paint>();
    p->colour = colour;
    return p;
  };
  AssetKind kind = *Engine::get().registry().assetKind(Paint::kAssetKind);
  kind.read = [made, paintOf](const Json& j, FieldReader& r) -> std::shared_ptr<void> {
    if (auto p = r.preloaded()) return p;
    if (!j.contains("colour") || !j["colour"].is_string()) throw FieldError("a paint needs a \"colour\"");
    std::lock_guard<std::mutex> lock(made->m);
    ++made->byRead[j["colour"].get<std::string>()];
    return paintOf(j["colour"].get<std::string>());
  };
  kind.preload = [made, paintOf](const Json& entry) -> AssetKind::PreloadJob {
    const std::string colour = entry.value("colour", "");
    if (colour == "at hand") return {};  // nothing to do ahead
    return [made, paintOf, colour]() -> std::shared_ptr<void> {
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      std::lock_guard<std::mutex> lock(made->m);
      ++made->jobs;
      if (colour.empty() || colour == "throws") throw std::runtime_error("unreadable");
      if (colour == "nothing") return nullptr;
      ++made->byJob[colour];
      return paintOf(colour);
    };
  };
  Engine::get().registry().addAssetKind(kind);

  std::vector<std::string> colours = {"at hand", "throws", "nothing"};
  for (int i = 0; i < 40; ++i) colours.push_back("c" + std::to_string(i));
  auto sceneText = [&](const std::string& lastEntry) {
    Json assets = Json::array(), objects = Json::array();
    for (size_t i = 0; i < colours.size(); ++i) {
      assets.push_back({{"id", i + 1}, {"colour", colours[i]}});
      objects.push_back({{"name", colours[i]},
                         {"components", {{{"type", "Part"}, {"fields", {{"paint", {{"id", i + 1}}}}}}}}});
    }
    assets.push_back(Json::parse(lastEntry));  // id 100, used by no object unless broken
    if (!assets.back().contains("colour")) objects.push_back({{"components", {{{"type", "Part"}, {"fields", {{"paint", {{"id", 100}}}}}}}}});
    return Json{{"format", 1}, {"assets", {{"paint", assets}}}, {"objects", objects}}.dump();
  };

  auto roots = build(sceneText(R"({"id": 100, "colour": "unused"})"));
  ASSERT_EQ(roots.size(), colours.size());
  {
    std::lock_guard<std::mutex> lock(made->m);
    for (size_t i = 0; i < colours.size(); ++i) {
      SCOPED_TRACE(colours[i]);
      Part* p = roots[i]->component<Part>();
      ASSERT_TRUE(p && p->paint);
      EXPECT_EQ(p->paint->colour, colours[i]);
      EXPECT_EQ(made->byJob[colours[i]] + made->byRead[colours[i]], 1);
    }
    EXPECT_EQ(made->byRead["unused"], 0);
  }
  for (SceneObject* r : roots) scene->destroyNow(*r);

  // The last object's paint has no colour: its job fails, `read` words the trouble.
  try {
    build(sceneText(R"({"id": 100})"));
    ADD_FAILURE() << "built a paint without a colour";
  } catch (const SceneFileError& e) {
    EXPECT_NE(std::string(e.what()).find("needs a \"colour\""), std::string::npos) << e.what();
  }
  EXPECT_TRUE(scene->objects().empty());
  int jobs = 0;
  {
    std::lock_guard<std::mutex> lock(made->m);
    jobs = made->jobs;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::lock_guard<std::mutex> lock(made->m);
  EXPECT_EQ(made->jobs, jobs);  // the workers went with the failed build
}

// A costed job starts before the uncosted ones that come earlier in the table:
// each of those waits (a while at most) for it to begin, which with the table's
// order would wait behind every worker.
TEST_F(SceneFileTest, TheCostliestPreloadJobsStartFirst) {
  if (hostCores() < 2) GTEST_SKIP() << "one core: the builder reads every entry itself";
  struct Seen {
    std::mutex m;
    std::condition_variable cv;
    bool slowBegun = false;
    int quickJobs = 0, quickBeforeSlow = 0;
  };
  auto seen = std::make_shared<Seen>();
  AssetKind quick = *Engine::get().registry().assetKind(Paint::kAssetKind);
  quick.preload = [seen](const Json& entry) -> AssetKind::PreloadJob {
    return [seen, colour = entry.value("colour", "")]() -> std::shared_ptr<void> {
      std::unique_lock<std::mutex> lock(seen->m);
      ++seen->quickJobs;
      seen->cv.notify_all();
      if (!seen->cv.wait_for(lock, std::chrono::seconds(1), [&] { return seen->slowBegun; })) ++seen->quickBeforeSlow;
      auto p = std::make_shared<Paint>();
      p->colour = colour;
      return p;
    };
  };
  // The builder waits for the workers to begin, lest it read every entry itself
  // before any of them runs (a loaded machine with two cores).
  quick.read = [seen, read = quick.read](const Json& j, FieldReader& r) {
    {
      std::unique_lock<std::mutex> lock(seen->m);
      seen->cv.wait_for(lock, std::chrono::seconds(1), [&] { return seen->slowBegun || seen->quickJobs > 0; });
    }
    return read(j, r);
  };
  Engine::get().registry().addAssetKind(quick);
  AssetKind slow{"picture", [](const Json&, FieldReader&) { return std::make_shared<int>(0); }, nullptr};
  slow.preload = [seen](const Json&) -> AssetKind::PreloadJob {
    auto job = [seen]() -> std::shared_ptr<void> {
      {
        std::lock_guard<std::mutex> lock(seen->m);
        seen->slowBegun = true;
      }
      seen->cv.notify_all();
      return std::make_shared<int>(1);
    };
    return {job, 4096};
  };
  Engine::get().registry().addAssetKind(slow);

  Json paints = Json::array(), objects = Json::array();
  for (int i = 1; i <= 12; ++i) {
    paints.push_back({{"id", i}, {"colour", "c" + std::to_string(i)}});
    objects.push_back({{"components", {{{"type", "Part"}, {"fields", {{"paint", {{"id", i}}}}}}}}});
  }
  const Json text{{"format", 1},
                  {"assets", {{"paint", paints}, {"picture", {{{"id", 100}}}}}},
                  {"objects", objects}};
  auto roots = build(text.dump());
  ASSERT_EQ(roots.size(), 12u);
  std::lock_guard<std::mutex> lock(seen->m);
  EXPECT_TRUE(seen->slowBegun);
  EXPECT_EQ(seen->quickBeforeSlow, 0) << "of " << seen->quickJobs << " quick jobs";
}

namespace {
// Same shape, same kinds of value (unsigned, signed, double), same values.
bool sameDocument(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
      if (ia.key() != ib.key() || !sameDocument(*ia, *ib)) return false;
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!sameDocument(a[i], b[i])) return false;
    return true;
  }
  if (a.is_number_float()) return std::signbit(a.get<double>()) == std::signbit(b.get<double>()) && a == b;
  return a == b;
}
}  // namespace

// Whichever way the text is read, the document is the one the JSON library makes.
TEST(SceneText, ReadsEveryValueAsTheJsonLibraryDoes) {
  const std::vector<std::string> texts = {
      kCity,
      R"({"b": 1, "a": 2, "b": 3})",  // a repeated key keeps its last value
      R"([0, -0, 1, -1, 18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809])",
      R"([0.1, -0.0, 1e5, 1E-5, 2.5e+3, 123456789.123456789, 4.9e-324, 1e-400, 1.7976931348623157e308])",
      R"(["", "plain", "esc \" \\ \/ \b \f \n \r \t", "\u00e9\ud83d\ude00"])",
      "[\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x8c \x7f\"]",
      "\xef\xbb\xbf{\"bom\": true}",
      " \t\r\n{ \"x\" : [ true , false , null , { } , [ ] ] } \n",
      deepChildren(100),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 80));
    const Json expected = Json::parse(text);
    EXPECT_TRUE(sameDocument(parseSceneText(text, "t.json").json, expected));
  }
  // What the library refuses is refused, with its words.
  for (const std::string text : {"[1,]", "{\"a\" 1}", "01", "[1] 2", "\"\x01\"", "\"\xc3\x28\"", "\"\xed\xa0\x80\"",
                                 "[-]", "[1.]", "[.5]", "[1e]", "tru", "nul", "\"open", "[\"\\x\"]", "", "   "}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parseSceneText(text, "t.json"), SceneFileError);
  }
}

// Read by several threads in pieces, a text gives the one-thread reader's
// document, wherever the cuts fall; what that reader gives up on, so do they.
TEST(SceneText, ReadInPiecesByThreadsGivesTheSameDocument) {
  Json city = Json::parse(kCity);
  Json many = Json::array();
  for (int i = 0; i < 300; ++i)
    many.push_back({{"id", i}, {"name", "n" + std::to_string(i)}, {"list", {i, -i, i * 0.5, nullptr, "s\n"}},
                    {"children", Json::array({{{"x", Json::array()}, {"y", Json::object()}}})}});
  const std::vector<std::string> texts = {
      kCity,
      deepChildren(31),  // 64 levels, as deep as these readers go
      Json{{"format", 1}, {"objects", many}, {"tail", {city, city}}}.dump(),
      Json{{"format", 1}, {"objects", many}}.dump(2),  // blanks everywhere
      R"( [ [ 1 , "a" , { } , [ ] , true , [ [ [ 2 ] ] ] ] , {"k" : [3, 4, 5], "m": {"n": "o\"]"}} ] )",
      // Keys out of order: values planned into an object must keep their places.
      R"({"z": [1, [2, 3], {"q": 4}], "a": [5, {"y": [6], "b": 7}], "m": 8, "c": {"x": [9, 10]}})",
  };
  for (const std::string& text : texts) {
    Json serial;
    ASSERT_TRUE(readPlainJson(text, serial, 64)) << text.substr(0, 80);
    for (size_t pieceBytes : {size_t(1), size_t(7), size_t(64), size_t(1000), size_t(1) << 17})
      for (unsigned threads : {2u, 5u}) {
        SCOPED_TRACE(text.substr(0, 60) + " pieces of " + std::to_string(pieceBytes) + ", " +
                     std::to_string(threads) + " threads");
        Json shared;
        ASSERT_TRUE(readPlainJsonShared(text, shared, 64, threads, pieceBytes));
        EXPECT_TRUE(sameDocument(shared, serial));
      }
  }
  // A repeated key keeps its last value in an object too small to cut.
  const std::string repeated = R"({"b": 1, "a": {"c": 2}, "b": 3})";
  Json once;
  ASSERT_TRUE(readPlainJsonShared(repeated, once, 64, 2, 1000));
  EXPECT_EQ(once, Json::parse(repeated));
  // Refused by the one-thread reader, or beyond these readers (a \u escape, a
  // repeated key in an object cut into pieces): left to the general parser.
  const std::string good = texts[2];
  const std::vector<std::string> refused = {
      "[1,]", "{\"a\" 1}", "[1] 2", "[\"\x01\"]", "[\"\xc3\x28\"]", "[1, 2", "[1, 2]]", "[{]}", "[\"open]",
      "[\"\\u0041\"]", repeated, deepChildren(33),
      good.substr(0, good.size() / 2), good.substr(0, good.size() - 1), good + ",",
      std::string(good).replace(good.find(',', good.size() / 3), 1, "x"),
      std::string(good).replace(good.find(',', good.size() / 2), 1, "]"),
  };
  for (const std::string& text : refused) {
    SCOPED_TRACE(text.substr(0, 60));
    Json serial;
    if (text != repeated) {
      ASSERT_FALSE(readPlainJson(text, serial, 64)) << "a case the one-thread reader takes";
    }
    Json shared = Json::array({1});
    EXPECT_FALSE(readPlainJsonShared(text, shared, 64, 3, 4));
    EXPECT_TRUE(shared.is_null());
  }
  // And through the file reader, a large text's errors are the general parser's words.
  const std::string large = Json{{"format", 1}, {"objects", std::vector<Json>(16000, many[0])}}.dump();
  ASSERT_GT(large.size(), size_t(1) << 20);
  const std::string broken = std::string(large).replace(large.find(',', large.size() / 2), 1, "}");
  std::string expected;
  try {
    const Json read = Json::parse(broken);
    ADD_FAILURE() << "the general parser read a broken text of " << read.size() << " entries";
  } catch (const Json::exception& e) {
    expected = std::string("big.json: not valid JSON: ") + e.what();
  }
  try {
    parseSceneText(broken, "big.json");
    ADD_FAILURE() << "a broken text was read";
  } catch (const SceneFileError& e) {
    EXPECT_EQ(e.what(), expected);
  }
  EXPECT_TRUE(sameDocument(parseSceneText(large, "big.json").json, Json::parse(large)));
}

namespace {
// The bracket scan as plainly as it can be written, byte by byte.
bool plainScan(std::string_view text, size_t maxDepth, std::vector<uint32_t>& close,
               std::vector<uint32_t>& next) {
  close.clear();
  next.clear();
  std::vector<std::pair<uint32_t, char>> open;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      for (++i;; ++i) {
        if (i == text.size()) return false;
        if (text[i] == '"') break;
        if (text[i] == '\\' && ++i == text.size()) return false;
      }
    } else if (c == '[' || c == '{') {
      if (open.size() >= maxDepth) return false;
      open.emplace_back(uint32_t(close.size()), c == '[' ? ']' : '}');
      close.push_back(0);
      next.push_back(0);
    } else if (c == ']' || c == '}') {
      if (open.empty() || open.back().second != c) return false;
      close[open.back().first] = uint32_t(i);
      next[open.back().first] = uint32_t(close.size());
      open.pop_back();
    }
  }
  return open.empty();
}

void expectScanAsPlain(const std::string& text, size_t maxDepth) {
  std::vector<uint32_t> close, next, plainClose, plainNext;
  const bool ok = scanContainers(text, maxDepth, close, next);
  ASSERT_EQ(ok, plainScan(text, maxDepth, plainClose, plainNext)) << text;
  if (!ok) return;
  ASSERT_EQ(close, plainClose) << text;
  ASSERT_EQ(next, plainNext) << text;
}

// Balanced brackets and strings with every kind of byte the scan minds.
std::string bracketsAndStrings(std::mt19937& rng, int depth) {
  static const char* const inString[] = {"a", "\\\"", "\\\\", "\\n", "]", "}",
                                         "[", "{", "\xc3\xa9", "\xf0\x9f\x9a\x8c", " "};
  std::string text;
  const int n = int(rng() % 6);
  for (int i = 0; i < n; ++i) {
    switch (rng() % 5) {
      case 0:
      case 1: {
        text += '"';
        for (int k = int(rng() % 12); k > 0; --k) text += inString[rng() % std::size(inString)];
        text += '"';
        break;
      }
      case 2: text += std::string(rng() % 70, 'x'); break;  // long runs outside strings
      default: {
        if (depth == 0) break;
        const bool list = rng() % 2;
        text += list ? '[' : '{';
        text += bracketsAndStrings(rng, depth - 1);
        text += list ? ']' : '}';
      }
    }
  }
  return text;
}
}  // namespace

// The quick bracket scan finds what the plain one does and fails where it
// does, wherever a quote, an escape or a bracket falls in the scan's blocks.
TEST(SceneText, BracketScanAgreesWithAPlainScan) {
  const std::vector<std::string> pieces = {
      R"(["a\"]"])", R"(["\\"])", R"(["\\\"]"])", R"(["\\\\"]])", R"({"k": "}{][", "v": [1, {"w": "\"\\"}]})",
      "[\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x8c\"]", R"([\]])", R"([\"]])", R"([]"\)",
      "[\"open", "[\"esc\\", "\"\\", "\\", "[]]", "[}", "{]", "]", "[[[]]", "\"\"\"", "[\"\\\"\"]", "",
  };
  for (const std::string& piece : pieces)
    for (size_t pad = 0; pad <= 130; ++pad) {
      // Shifted byte by byte over two block edges, bare and inside a list.
      expectScanAsPlain(std::string(pad, ' ') + piece, 64);
      expectScanAsPlain("[" + std::string(pad, '"') + piece + "]", 64);
      expectScanAsPlain("[\"" + std::string(pad, 'x') + "\"," + piece + "]", 64);
    }
  // Nesting up to the limit and one past it, at every offset in a block.
  for (size_t depth : {1, 63, 64, 65, 200})
    for (size_t pad = 0; pad < 64; ++pad) {
      expectScanAsPlain(std::string(pad, ' ') + std::string(depth, '[') + std::string(depth, ']'), 64);
      expectScanAsPlain(std::string(pad, ' ') + std::string(depth, '{') + std::string(depth, '}'), 64);
    }
  // Random texts, whole and broken: a byte dropped, changed or the text cut short.
  std::mt19937 rng(7);
  const char bytes[] = {'"', '\\', '[', ']', '{', '}', 'x'};
  for (int i = 0; i < 3000; ++i) {
    std::string text = "[" + bracketsAndStrings(rng, 6) + "]";
    switch (i % 4) {
      case 1: text.erase(rng() % text.size(), 1); break;
      case 2: text[rng() % text.size()] = bytes[rng() % std::size(bytes)]; break;
      case 3: text.resize(rng() % text.size()); break;
      default: break;
    }
    expectScanAsPlain(text, i % 3 == 0 ? 4 : 64);
    if (HasFatalFailure()) return;
  }
}

// A string's bytes read as the library reads them, or are refused as it
// refuses them, wherever in a long string they fall.
TEST(SceneText, StringsReadAsTheJsonLibraryWhereverTheirBytesFall) {
  const std::vector<std::string> good = {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x9a\x8c", "\x7f", "\\\"",
                                         "\\\\", "\\/", "\\n", "\\t", "]", "}"};
  const std::vector<std::string> bad = {"\x01", "\x1f", "\n", "\xc3\x28", "\xed\xa0\x80", "\xff", "\x80",
                                        "\xf0\x9f\x9a", "\\x", "\\"};
  for (size_t pad = 0; pad < 40; ++pad) {
    for (const std::string& piece : good) {
      const std::string text = "[\"" + std::string(pad, 'a') + piece + std::string(20, 'z') + "\"]";
      SCOPED_TRACE(text);
      Json read;
      ASSERT_TRUE(readPlainJson(text, read, 64));
      EXPECT_EQ(read, Json::parse(text));
    }
    for (const std::string& piece : bad) {
      const std::string text = "[\"" + std::string(pad, 'a') + piece + std::string(20, 'z') + "\"]";
      SCOPED_TRACE(text);
      ASSERT_FALSE(Json::accept(text));
      Json read;
      EXPECT_FALSE(readPlainJson(text, read, 64));
    }
  }
}

// Numbers the quick reader takes are the library's to the bit, integers and
// doubles alike; the ones it leaves (out of range) the library reads.
TEST(SceneText, NumbersReadAsTheJsonLibraryReadsThem) {
  std::vector<std::string> texts = {
      "0", "-0", "0.0", "-0.0", "0e0", "1E+2", "1e-2", "-1.5E-3", "9223372036854775807",
      "-9223372036854775808", "18446744073709551615", "9999999999999999999", "10000000000000000000",
      "-999999999999999999", "9007199254740992.0", "9007199254740993.0", "9007199254740992e-22",
      "9007199254740993e-22", "1e22", "1e23", "1e-22", "1e-23", "0.1", "0.3", "2.2250738585072014e-308",
      "4.9e-324", "1.7976931348623157e308",
      "0.96078431", "123456789012345678e-10", "0.000000000000000000001", "1234567890123456789.5",
      "00000000000000000000001e0"};
  std::mt19937 rng(5);
  auto digits = [&](int n, bool leadingZero) {
    std::string d;
    for (int i = 0; i < n; ++i) d += char('0' + (i == 0 && !leadingZero ? 1 + rng() % 9 : rng() % 10));
    return d;
  };
  for (int i = 0; i < 4000; ++i) {
    const bool wide = i % 2;  // beyond 19 digits and a double's exact scaling
    std::string t = rng() % 2 ? "-" : "";
    t += rng() % 4 == 0 ? "0" : digits(1 + int(rng() % (wide ? 22 : 8)), false);
    if (rng() % 4 != 0) t += "." + digits(1 + int(rng() % (wide ? 22 : 8)), true);
    if (rng() % 3 == 0) {
      const int e = int(rng() % (wide ? 700 : 30)) - (wide ? 350 : 15);
      t += rng() % 2 ? "e" : "E";
      t += (e < 0 ? "-" : rng() % 2 ? "+" : "") + std::to_string(std::abs(e));
    }
    texts.push_back(t);
  }
  for (const std::string& text : texts) {
    if (text.rfind("000", 0) == 0) continue;  // leading zeros: refused by both, below
    SCOPED_TRACE(text);
    Json read;
    const Json expected = Json::parse(text, nullptr, false);
    if (expected.is_discarded()) {  // too large for a double
      EXPECT_FALSE(readPlainJson(text, read, 64));
    } else if (readPlainJson(text, read, 64)) {
      EXPECT_TRUE(sameDocument(read, expected)) << read.dump() << " and the library's " << expected.dump();
    } else {
      // Only what its type cannot hold is left to the library.
      const double v = expected.get<double>();
      EXPECT_TRUE(expected.is_number_float() && (text.find_first_of(".eE") == std::string::npos || v == 0.0 ||
                                                 std::abs(v) < 2.3e-308 || std::isinf(v)))
          << expected.dump();
    }
  }
  Json read;
  EXPECT_FALSE(readPlainJson("00000000000000000000001e0", read, 64));
  EXPECT_FALSE(Json::accept("00000000000000000000001e0"));
}

namespace {
Json randomValue(std::mt19937& rng, int depth) {
  static const char* const parts[] = {"a", "Bus", "\"", "\\", "/", "\n", "\t", "\r", "\b", "\f", "[",
                                      "]", "{", "}", ",", ":", " ", "\xc3\xa9", "\xe2\x82\xac",
                                      "\xf0\x9f\x9a\x8c", "0.5"};
  auto text = [&](int most) {
    std::string s;
    for (int k = int(rng() % most); k > 0; --k) s += parts[rng() % std::size(parts)];
    return s;
  };
  switch (depth > 0 ? rng() % 10 : 4 + rng() % 6) {
    case 0:
    case 1: {
      Json list = Json::array();
      for (int n = int(rng() % 12); n > 0; --n) list.push_back(randomValue(rng, depth - 1));
      return list;
    }
    case 2:
    case 3: {
      Json object = Json::object();
      for (int n = int(rng() % 8); n > 0; --n) object[text(6)] = randomValue(rng, depth - 1);
      return object;
    }
    case 4: return text(20);
    case 5: return uint64_t(rng()) << (rng() % 33);
    case 6: return -int64_t(rng() % 1000000007) * int64_t(1 + rng() % 1000000);
    case 7: {
      const double d = std::ldexp(double(rng()) / 4294967296.0, int(rng() % 200) - 100);
      return rng() % 2 ? d : -d;
    }
    case 8: return rng() % 2 == 0;
    default: return nullptr;
  }
}
}  // namespace

// Random documents, read in small pieces by several threads, are what the
// JSON library reads; broken ones are refused wherever the library refuses.
TEST(SceneText, RandomDocumentsReadInPiecesAsTheJsonLibraryReadsThem) {
  std::mt19937 rng(11);
  for (int i = 0; i < 400; ++i) {
    Json doc = Json::array();
    for (int n = 1 + int(rng() % (i < 300 ? 4 : 40)); n > 0; --n) doc.push_back(randomValue(rng, 1 + i % 7));
    std::string text = i % 3 == 0 ? doc.dump(1) : doc.dump();
    const size_t pieceBytes = size_t(1) << (rng() % 9);
    SCOPED_TRACE("document " + std::to_string(i) + " of " + std::to_string(text.size()) +
                 " bytes, pieces of " + std::to_string(pieceBytes));
    Json read;
    ASSERT_TRUE(readPlainJsonShared(text, read, 64, 3, pieceBytes)) << text;
    ASSERT_TRUE(sameDocument(read, doc)) << text;
    // Broken: it is read only as the library reads it, else refused.
    text[rng() % text.size()] = "\"\\[]{},:0e.-"[rng() % 12];
    const bool accepted = Json::accept(text);
    Json broken;
    if (readPlainJsonShared(text, broken, 64, 3, pieceBytes)) {
      ASSERT_TRUE(accepted) << text;
      ASSERT_TRUE(sameDocument(broken, Json::parse(text))) << text;
    }
    if (!accepted) {
      ASSERT_TRUE(broken.is_null()) << text;
    }
  }
}

TEST_F(SceneFileTest, WrittenSceneReadsBackTheSame) {
  build(kCity);
  const Json first = writeScene(*scene);
  // The shared paint is written once; the unused one not at all.
  ASSERT_TRUE(first.contains("assets"));
  EXPECT_EQ(first["assets"]["paint"].size(), 1u);

  Scene copy("copy");
  // Builds straight from the Json value, without going through text; "written" is only the source
  // name for errors.
  buildScene(copy, SceneDocument{"written", first});
  // Equality covers the ids as well, so writeScene must number and order equal scenes alike.
  EXPECT_EQ(writeScene(copy), first);
  Part* p = copy.findObject("Stop")->component<Part>();
  // Depot is inactive in kCity, hence the extra argument, which Stop does not need.
  SceneObject* depot = copy.findObject("Depot", true);
  ASSERT_TRUE(p && depot);
  EXPECT_EQ(p->target.get(), depot);  // points into the copy, not the original
  EXPECT_EQ(p->buddy.get(), depot->component<Part>());
  EXPECT_EQ(p->paint, depot->component<Part>()->paint);
}

// A field as a fresh component has it is left out, whatever that value is (zero
// or not); one that differs is written even when it is zero.
TEST_F(SceneFileTest, FieldsAtTheirTypesDefaultAreLeftOutAndReadBackTheSame) {
  build(R"({"format": 1, "objects": [
    {"name": "Plain", "components": [{"type": "BoxCollider"}, {"type": "Part", "fields": {"count": 3}}]},
    {"name": "Slick", "components": [{"type": "BoxCollider", "fields": {"friction": 0.0, "size": [2, 1, 1]}}]}]})");
  const Json written = writeScene(*scene);
  const Json& plain = written["objects"][0]["components"];
  EXPECT_FALSE(plain[0].contains("fields")) << plain[0].dump();
  EXPECT_EQ(plain[1]["fields"], Json::parse(R"({"count": 3})"));
  const Json& slick = written["objects"][1]["components"][0]["fields"];
  EXPECT_EQ(slick, Json::parse(R"({"friction": 0.0, "size": [2.0, 1.0, 1.0]})"));

  Scene copy("copy");
  buildScene(copy, SceneDocument{"written", written});
  EXPECT_EQ(writeScene(copy), written);
  EXPECT_FLOAT_EQ(copy.findObject("Plain")->component<BoxCollider>()->friction, BoxCollider().friction);
  EXPECT_EQ(copy.findObject("Plain")->component<Part>()->count, 3);
  EXPECT_EQ(copy.findObject("Slick")->component<BoxCollider>()->friction, 0.f);
}

// A tree big enough to be flattened in shares builds as one read in file order
// would, and its first fault in file order is the one reported.
TEST_F(SceneFileTest, ABigTreeBuildsInFileOrderAndReportsItsFirstFault) {
  constexpr int kChildren = 3000;
  auto bigTree = [&](int badAt, int alsoBadAt) {
    Json children = Json::array();
    for (int i = 0; i < kChildren; ++i) {
      Json grand{{"id", 10 + 2 * i + 1}, {"name", "G_" + std::to_string(i)}};
      // Forward references, across shares: each grandchild's part names the next child.
      grand["components"] = Json::array({{{"type", "Part"}, {"fields", {{"count", i}, {"target", {{"object", 10 + 2 * ((i + 1) % kChildren)}}}}}}});
      if (i == badAt) grand["components"] = 7;
      if (i == alsoBadAt) grand["children"] = "none";
      children.push_back({{"id", 10 + 2 * i}, {"name", "C_" + std::to_string(i)}, {"children", {grand}}});
    }
    Json doc{{"format", 1}};
    doc["objects"] = Json::array({{{"name", "Before"}}, {{"name", "Big"}, {"children", children}}, {{"name", "After"}}});
    return doc.dump();
  };
  std::vector<SceneObject*> roots = build(bigTree(-1, -1));
  ASSERT_EQ(roots.size(), 3u);
  EXPECT_EQ(roots[0]->name(), "Before");
  EXPECT_EQ(roots[2]->name(), "After");
  const Transform& big = roots[1]->transform();
  ASSERT_EQ(big.childCount(), static_cast<size_t>(kChildren));
  for (int i : {0, 511, 512, 1999, kChildren - 1}) {
    SCOPED_TRACE(i);
    SceneObject& child = big.children()[static_cast<size_t>(i)]->object();
    EXPECT_EQ(child.name(), "C_" + std::to_string(i));
    ASSERT_EQ(child.transform().childCount(), 1u);
    const Part* part = child.transform().children()[0]->object().component<Part>();
    ASSERT_TRUE(part);
    EXPECT_EQ(part->count, i);
    ASSERT_TRUE(part->target);
    EXPECT_EQ(part->target->name(), "C_" + std::to_string((i + 1) % kChildren));
  }
  // Objects are made in file order: depth first.
  const auto& all = scene->objects();
  const auto at = [&](const std::string& n) {
    return std::find_if(all.begin(), all.end(), [&](const auto& o) { return o->name() == n; }) - all.begin();
  };
  EXPECT_LT(at("Before"), at("Big"));
  EXPECT_EQ(at("C_1000") + 1, at("G_1000"));
  EXPECT_LT(at("G_2999"), at("After"));

  for (auto [bad, alsoBad, expected] : {std::tuple{2500, 1000, "'Big/C_1000/G_1000': \"children\" must be a list"},
                                        std::tuple{700, 2900, "'Big/C_700/G_700': \"components\" must be a list"}}) {
    SCOPED_TRACE(expected);
    Scene other("other");
    try {
      buildScene(other, parseSceneText(bigTree(bad, alsoBad), "big.json"));
      ADD_FAILURE() << "a faulty tree was built";
    } catch (const SceneFileError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("big.json: object ") + expected);
    }
    EXPECT_TRUE(other.objects().empty());
  }
}

// Thousands of components have their fields read by several threads: references
// point forwards across the runs, each asset entry is read once whichever thread
// meets it first, and of two faults the first in file order is reported.
TEST_F(SceneFileTest, ManyComponentsFieldsReadSideBySide) {
  constexpr int kObjects = 6000;
  auto manyParts = [&](int badCountAt, int danglingPaintAt) {
    Json objects = Json::array();
    for (int i = 0; i < kObjects; ++i) {
      Json fields{{"count", i}, {"paint", {{"id", 1 + i % 3}}}, {"buddy", {{"component", 2 * ((i + 1) % kObjects) + 2}}}};
      if (i == badCountAt) fields["count"] = "many";
      if (i == danglingPaintAt) fields["paint"] = {{"id", 9}};
      objects.push_back({{"id", 2 * i + 1},
                         {"name", "P_" + std::to_string(i)},
                         {"components", Json::array({{{"id", 2 * i + 2}, {"type", "Part"}, {"fields", fields}}})}});
    }
    Json doc{{"format", 1}, {"objects", objects}};
    doc["assets"] = {{"paint", Json::array({{{"id", 1}, {"colour", "red"}}, {{"id", 2}, {"colour", "green"}}, {{"id", 3}, {"colour", "blue"}}})}};
    return doc.dump();
  };
  std::vector<SceneObject*> roots = build(manyParts(-1, -1));
  ASSERT_EQ(roots.size(), static_cast<size_t>(kObjects));
  EXPECT_EQ(Paint::reads(), 3);
  const Part* first = roots[0]->component<Part>();
  for (int i = 0; i < kObjects; i += 499) {
    SCOPED_TRACE(i);
    const Part* p = roots[static_cast<size_t>(i)]->component<Part>();
    ASSERT_TRUE(p && p->paint && p->buddy);
    EXPECT_EQ(p->count, i);
    const char* colours[] = {"red", "green", "blue"};
    EXPECT_EQ(p->paint->colour, colours[i % 3]);
    EXPECT_EQ(p->paint, roots[static_cast<size_t>(i % 3)]->component<Part>()->paint);
    EXPECT_EQ(&p->buddy->object(), roots[static_cast<size_t>((i + 1) % kObjects)]);
  }
  EXPECT_EQ(first->paint->colour, "red");

  for (auto [badCount, dangling, expected] :
       {std::tuple{5200, 1300, "'P_1300': component Part: field 'paint'"},
        std::tuple{800, 4100, "'P_800': component Part: field 'count'"}}) {
    SCOPED_TRACE(expected);
    Scene other("other");
    try {
      buildScene(other, parseSceneText(manyParts(badCount, dangling), "many.json"));
      ADD_FAILURE() << "faulty fields were read";
    } catch (const SceneFileError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(std::string("many.json: object ") + expected, 0), 0u) << e.what();
    }
    EXPECT_TRUE(other.objects().empty());
  }
}

// Both forms of the whole-file read give the file's bytes, the empty file's
// none, and say which step failed; the scene reader words it.
TEST(FileReading, WholeFilesReadAsStringsAndAsBuffers) {
  TempDir dir;
  std::string bytes = "{\"a\": 1}";
  bytes += std::string("\0\xff\n", 3);
  for (int i = 0; i < 100000; ++i) bytes += char(i * 7);
  const std::string full = dir.file("full.json", bytes), empty = dir.file("empty.json", "");
  const std::string missing = (dir.path / "missing.json").string();
  for (const auto& [path, expected] : {std::pair{full, bytes}, std::pair{empty, std::string()}}) {
    std::string text = "old";
    FileBytes buffer;
    EXPECT_EQ(readWholeFile(path, text), FileRead::ok);
    EXPECT_EQ(readWholeFile(path, buffer), FileRead::ok);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(buffer.view(), expected);
  }
  std::string text = "old";
  FileBytes buffer;
  EXPECT_EQ(readWholeFile(missing, text), FileRead::cannotOpen);
  EXPECT_EQ(readWholeFile(missing, buffer), FileRead::cannotOpen);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(buffer.size, 0u);
  try {
    readSceneDocument(missing);
    ADD_FAILURE() << "a missing file was read";
  } catch (const SceneFileError& e) {
    EXPECT_EQ(e.what(), missing + ": cannot be opened");
  }
  EXPECT_EQ(readSceneDocument(dir.file("small.json", kCity)).json, Json::parse(kCity));
}

TEST_F(SceneFileTest, SavedFileLoadsThroughTheSceneManager) {
  build(kCity);
  TempDir dir;
  // The "scenes" folder does not exist yet, so the save has to create it.
  const std::string path = (dir.path / "scenes" / "City.json").string();
  std::string error;
  ASSERT_TRUE(saveSceneFile(*scene, path, &error)) << error;
  // A folder where the file should go: the save fails and says so.
  EXPECT_FALSE(saveSceneFile(*scene, dir.path.string(), &error));
  EXPECT_FALSE(error.empty());
  auto& scenes = Engine::get().scenes();
  scenes.addSceneFile("City", path);
  // Replaces the active scene, so the fixture's scene pointer must not be used from here on; the
  // check below asks the Engine for the new one.
  ASSERT_TRUE(scenes.loadNow("City", &error)) << error;
  EXPECT_EQ(scenes.activeName(), "City");
  EXPECT_NE(Engine::get().activeScene()->findObject("Stop"), nullptr);
}
