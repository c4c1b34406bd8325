/*
 * Checks mesh geometry, both mesh file forms, and how materials and meshes are found from scene
 * references. Built-in shapes are measured against volume formulas, while the file tests write
 * good and damaged input to a temporary folder and load it back. The material test goes through
 * the registry's asset kinds, with Reader as the small context they need. It resets the shared
 * engine and points its resources at its own folder before reading anything by name.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "engine/registry.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/resources.hpp"

namespace fs = std::filesystem;
using engine::Mesh;
using engine::Vec3;

namespace {
// Signed volume by the divergence theorem: positive only when every face points out.
double volume(const Mesh& m) {
  // Each triangle adds the signed volume of the tetrahedron it forms with the origin. In a centred
  // unit box each of the 12 triangles gives 1/12, which adds up to 1; turning one inward subtracts
  // its share instead and leaves 10/12.
  double v = 0;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return v;
}
}  // namespace

TEST(Mesh, PrimitivesAreClosedOutwardFacingAndSized) {
  const double pi = 3.14159265358979;
  struct Case {
    const char* name;
    double volume;  // of the smooth shape; facets make it a little smaller
    // Half the size on each axis. The cylinder and capsule are 2 tall, so their y is 1; the
    // capsule's volume is a straight part 1 tall plus one full sphere.
    Vec3 half;
  } cases[] = {{"box", 1.0, {0.5f, 0.5f, 0.5f}},
               {"cylinder", pi * 0.25 * 2.0, {0.5f, 1.f, 0.5f}},
               {"sphere", 4.0 / 3.0 * pi * 0.125, {0.5f, 0.5f, 0.5f}},
               {"capsule", pi * 0.25 + 4.0 / 3.0 * pi * 0.125, {0.5f, 1.f, 0.5f}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = Mesh::primitive(c.name);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->validate(), "");
    const double v = volume(*m);
    // The lower bound leaves room for facets yet catches a single flipped box triangle, which
    // would give about 0.83. The upper bound allows only rounding error, since facets cut inside
    // the smooth shape.
    EXPECT_GT(v, c.volume * 0.9);
    EXPECT_LE(v, c.volume * 1.0001);
    EXPECT_NEAR(m->bounds().max.x, c.half.x, 1e-4);
    EXPECT_NEAR(m->bounds().max.y, c.half.y, 1e-4);
    EXPECT_NEAR(m->bounds().min.y, -c.half.y, 1e-4);
    // Stored normals agree with each triangle's winding.
    for (size_t t = 0; t < m->indices.size(); t += 3) {
      const Vec3 a = m->positions[m->indices[t]];
      // The cross product of two edges gives the side the winding faces. Smooth normals lean away
      // from it, so only the sign is checked; a triangle without area gives 0 and fails too.
      const Vec3 n = glm::cross(m->positions[m->indices[t + 1]] - a, m->positions[m->indices[t + 2]] - a);
      ASSERT_GT(glm::dot(n, m->normals[m->indices[t]]), 0.f) << "triangle " << t / 3;
    }
  }
  auto q = Mesh::quad();
  EXPECT_EQ(q->triangleCount(), 2u);
  EXPECT_LT(q->normals[0].z, 0.f);  // faces a camera looking along +Z
  // An unknown shape name gives a null pointer, not a default shape.
  EXPECT_FALSE(Mesh::primitive("teapot"));
}

TEST(Mesh, FilesLoadOrFailWithAReason) {
  // The process id keeps runs at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("stopline_mesh_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {R"({"positions":[0,0,0, 1,0,0, 0,1,0], "indices":[0,2,1]})", true},
      {R"({"positions":[0,0,0, 1,0,0, 0,1,0], "indices":[0,2,1], "uvs":[0,0, 1,0, 0,1]})", true},
      {R"({"positions":[0,0,0, 1,0,0, 0,1,0], "indices":[0,2,3]})", false},        // index out of range
      {R"({"positions":[0,0,0, 1,0], "indices":[0,1,1]})", false},                 // not groups of 3
      {R"({"positions":[0,0,0, 1,0,0, 0,1,0], "indices":[0,2]})", false},          // not whole triangles
      {R"({"positions":[0,0,0, 1,0,0, 0,1,0], "indices":[0,2,-1]})", false},       // negative index
      {R"({"positions":[0,0,0, 1,0,0, 0,1,0], "indices":[0,2,1], "uvs":[0,0]})", false},
      {R"({"positions":[0,0,0, 1,0,0, 0,1,0], "indices":[0,2,1], "colors":[255,0,0,255, 0,255,0,255, 0,0,255,255]})", true},
      {R"({"positions":[0,0,0, 1,0,0, 0,1,0], "indices":[0,2,1], "colors":[255,0,0,255]})", false},  // one per vertex
      {R"({"positions":[0,0,0, 1,0,0, 0,1,0], "indices":[0,2,1], "colors":[256,0,0,255, 0,0,0,0, 0,0,0,0]})", false},
      {R"({"positions":[0,0,"x"], "indices":[]})", false},
      {R"([1,2,3])", false},
      {R"({"positions":)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // loadFile opens it.
    std::ofstream((dir / "m.json").string()) << c.text;
    // A fresh string for each case, so a message left by an earlier failure cannot satisfy the
    // check below.
    std::string error;
    auto m = Mesh::loadFile((dir / "m.json").string(), &error);
    EXPECT_EQ(bool(m), c.ok) << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
    }
    if (m) {
      // No good case supplies normals, so the loader has to make them, one per vertex. With edges
      // (0,1,0) and (1,0,0) the cross product is (0,0,-1), hence the negative z.
      EXPECT_EQ(m->normals.size(), 3u);
      EXPECT_LT(m->normals[0].z, 0.f);  // computed from the winding (0, 2, 1)
    }
  }
  fs::remove_all(dir);
}

// The binary form keeps every array exactly; damaged files fail with a reason.
TEST(Mesh, BinaryFilesRoundTripAndRejectDamage) {
  // The folder is not created here, so the save below passes only if saveFile makes it.
  const fs::path dir = fs::temp_directory_path() / ("stopline_meshbin_" + std::to_string(::getpid()));
  const std::string path = (dir / "m.mesh").string();
  auto box = Mesh::box();
  box->colors.assign(box->positions.size(), engine::Rgba8{10, 20, 30, 255});
  box->positions[0] = {0.123456789f, -1e-7f, 3e5f};  // no rounding to centimetres
  // The arrays were edited directly, so the mesh is told before it is saved and its bounds are
  // compared.
  box->changed();
  std::string error;
  ASSERT_TRUE(box->saveFile(path, &error)) << error;
  auto back = Mesh::loadFile(path, &error);
  ASSERT_TRUE(back) << error;
  // Compared exactly, with no tolerance: the binary form must return the same floats, even -1e-7.
  EXPECT_EQ(back->positions, box->positions);
  EXPECT_EQ(back->normals, box->normals);
  EXPECT_EQ(back->uvs, box->uvs);
  EXPECT_EQ(back->colors, box->colors);
  EXPECT_EQ(back->indices, box->indices);
  EXPECT_EQ(back->bounds().max.z, box->bounds().max.z);

  auto broken = Mesh::box();
  // Far beyond the box's vertex count. The refused save must also leave the earlier file whole,
  // because it is read next as the good sample.
  broken->indices[0] = 999;
  EXPECT_FALSE(broken->saveFile(path, &error));  // never writes what cannot load

  using Json = nlohmann::json;
  // The file is a CBOR object whose arrays are stored as byte strings under their field names, so
  // a JSON library can take it apart.
  const Json good = Json::from_cbor(std::ifstream(path, std::ios::binary));
  // Edits a copy of the good document and encodes it again, so each damaged file made this way
  // differs in one respect only.
  auto variant = [&](auto edit) {
    Json j = good;
    edit(j);
    return Json::to_cbor(j);
  };
  const auto whole = Json::to_cbor(good);
  // Each entry breaks a different rule. Dropping one byte leaves a position array that no longer
  // divides into whole floats, and cutting colours to 4 bytes leaves one colour for all the box's
  // vertices.
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> damaged = {
      {"cut short", {whole.begin(), whole.begin() + long(whole.size() / 2)}},
      {"odd byte count", variant([](Json& j) { j["positions"].get_binary().pop_back(); })},
      {"index out of range", variant([](Json& j) { j["indices"].get_binary()[0] = 200; })},
      {"no indices", variant([](Json& j) { j.erase("indices"); })},
      {"numbers, not bytes", variant([](Json& j) { j["normals"] = Json::array({0, 1, 0}); })},
      {"fewer colours than vertices", variant([](Json& j) { j["colors"].get_binary().resize(4); })},
  };
  for (const auto& [what, bytes] : damaged) {
    SCOPED_TRACE(what);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  std::streamsize(bytes.size()));
    // Cleared so that the path found below must come from this failure.
    error.clear();
    EXPECT_FALSE(Mesh::loadFile(path, &error));
    // The message has to name the file, so whoever reads it knows which one is damaged.
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
  fs::remove_all(dir);
}

namespace {
// The least an asset kind needs to read a reference: object and component ids resolve to null, and
// only assets are looked up.
struct Reader : engine::FieldReader {
  engine::SceneObject* objectById(int64_t) override { return nullptr; }
  engine::Component* componentById(int64_t) override { return nullptr; }
  // Passes itself on as the reader, so an asset that refers to another resolves through the same
  // registry.
  std::shared_ptr<void> asset(const std::string& kind, const engine::Json& ref) override {
    return reg->assetKind(kind)->read(ref, *this);
  }
  const engine::Registry& registry() const override { return *reg; }
  // Not owned, and must be set before the first read because registry() dereferences it.
  engine::Registry* reg = nullptr;
};
}  // namespace

TEST(Material, NamedColourAndSharedAssetsFromSceneReferences) {
  engine::Material m;
  // The name "_Color" reads and writes the color field itself. Other names, such as "_Tint", are
  // kept apart and leave that field alone.
  m.setColor("_Color", {0.2f, 0.3f, 0.4f, 0.5f});
  EXPECT_EQ(m.color, engine::Color(0.2f, 0.3f, 0.4f, 0.5f));
  EXPECT_EQ(m.getColor("_Color"), m.color);
  m.setColor("_Tint", {1, 0, 0, 1});
  EXPECT_TRUE(m.hasColor("_Tint"));
  EXPECT_EQ(m.color, engine::Color(0.2f, 0.3f, 0.4f, 0.5f));
  EXPECT_FALSE(m.hasColor("_Other"));

  engine::Engine::get().reset();
  const fs::path dir = fs::temp_directory_path() / ("stopline_mat_" + std::to_string(::getpid()));
  fs::create_directories(dir / "materials");
  std::ofstream((dir / "materials" / "Glass.json").string()) << R"({"color":[0.5,0.7,0.9,0.4],"transparent":true})";
  // The key is spelled "colour", which the format does not know. Unknown keys are errors, so this
  // file exists but must not load.
  std::ofstream((dir / "materials" / "Bad.json").string()) << R"({"colour":[1,1,1]})";
  engine::Engine::get().resources().setDataDir(dir.string());
  engine::Registry reg;
  engine::registerEngineComponents(reg);
  Reader r;
  r.reg = &reg;
  const auto& kind = *reg.assetKind("material");

  auto glass = std::static_pointer_cast<engine::Material>(kind.read({{"name", "Glass"}}, r));
  ASSERT_TRUE(glass);
  EXPECT_TRUE(glass->transparent);
  EXPECT_FLOAT_EQ(glass->color.a, 0.4f);
  // Compares pointers: a second read by name returns the same object, so a change to it reaches
  // every user.
  EXPECT_EQ(kind.read({{"name", "Glass"}}, r), glass);  // one shared material
  // A reference with a name and properties defines the material in place. No Lamp file exists, so
  // the next read can only find this definition.
  auto lamp = kind.read({{"name", "Lamp"}, {"color", {1, 1, 0}}, {"emission", {1, 0.8, 0.2}}}, r);
  EXPECT_EQ(kind.read({{"name", "Lamp"}}, r), lamp);  // defined once, then named
  EXPECT_FLOAT_EQ(std::static_pointer_cast<engine::Material>(lamp)->emission.g, 0.8f);
  // In order: no such file, a file with an unknown key, a name that climbs out of the folder, too
  // few colour components, an unknown key given inline, and a value that is not an object.
  for (const char* bad : {R"({"name":"Missing"})", R"({"name":"Bad"})", R"({"name":"../x"})",
                          R"({"color":[1,1]})", R"({"color":[1,1,1],"shine":2})", "7"})
    EXPECT_THROW(kind.read(engine::Json::parse(bad), r), engine::FieldError) << bad;

  // Meshes: primitives shared by name.
  const auto& meshes = *reg.assetKind("mesh");
  auto box = meshes.read({{"primitive", "box"}}, r);
  EXPECT_EQ(meshes.read({{"primitive", "box"}}, r), box);
  // Mesh::primitive answers an unknown shape with null; through the asset kind the same name must
  // raise a FieldError.
  EXPECT_THROW(meshes.read({{"primitive", "teapot"}}, r), engine::FieldError);
  EXPECT_THROW(meshes.read({{"name", "../../etc/x"}}, r), engine::FieldError);
  fs::remove_all(dir);
}
