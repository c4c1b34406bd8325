// Glyph meshes of text standing in the world (no GL needed).
#include "engine/widgets/world_text.hpp"

#include "engine/registry.hpp"
#include "engine/render/material.hpp"
#include "engine/scene_file.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/text.hpp"
#include "engine/widgets/widget_registration.hpp"
#include "widget_fixture.hpp"

using namespace engine;

namespace {
struct WorldTextTest : WidgetFixture {
  WorldText& make(const std::string& s, float size = 1.f) {
    auto& w = scene->createObject("Label").addComponent<WorldText>();
    w.text = s;
    w.fontSize = size;
    w.refresh();
    return w;
  }
};
}  // namespace

TEST_F(WorldTextTest, BuildsOneAtlasQuadPerVisibleGlyphFacingTheReader) {
  WorldText& w = make("Hi you", 2.f);
  const Mesh& m = *w.mesh;
  EXPECT_EQ(m.validate(), "");
  ASSERT_EQ(m.positions.size(), 5u * 4u);  // the space has no bitmap
  EXPECT_EQ(m.triangleCount(), 10u);
  for (const Vec3& n : m.normals) EXPECT_EQ(n, Vec3(0, 0, -1));
  // Front faces (cross(b − a, c − a)) point at a camera looking along +Z.
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
               c = m.positions[m.indices[i + 2]];
    EXPECT_LT(glm::cross(b - a, c - a).z, 0.f);
  }
  // Each quad's uvs frame covered texels of the font's atlas.
  Font& font = *widgets->font();
  const Texture& atlas = *font.atlas();
  for (size_t q = 0; q < 5; ++q) {
    const Vec2 lo = m.uvs[q * 4] * float(atlas.width()), hi = m.uvs[q * 4 + 2] * float(atlas.height());
    int covered = 0;
    for (int y = int(lo.y); y < int(hi.y); ++y)
      for (int x = int(lo.x); x < int(hi.x); ++x) covered += atlas.pixel(x, y).a > 128;
    EXPECT_GT(covered, 20) << "glyph " << q;
  }
  const auto& mat = w.materials.at(0);
  EXPECT_EQ(mat->texture, font.atlas());
  EXPECT_TRUE(mat->transparent);
  EXPECT_TRUE(mat->unlit);
  // The line is as wide as the font measures it, in world units.
  const Bounds& b = m.bounds();
  EXPECT_NEAR(b.max.x - b.min.x, layoutTextLines(font, "Hi you", 2.f, -1.f).at(0).width, 0.5f);
  EXPECT_LT(b.max.y - b.min.y, 2.f);
  EXPECT_EQ(b.min.z, 0.f);
  EXPECT_EQ(b.max.z, 0.f);
}

TEST_F(WorldTextTest, BoundsGrowWithTheTextAndItsSize) {
  float last = 0.f;
  for (const char* s : {"1", "10", "100", " 100 %"}) {
    WorldText& w = make(s);
    const float width = w.mesh->bounds().max.x - w.mesh->bounds().min.x;
    EXPECT_GT(width, last) << s;
    last = width;
  }
  const Bounds small = make("Stop", 1.f).mesh->bounds();
  const Bounds big = make("Stop", 3.f).mesh->bounds();
  EXPECT_NEAR((big.max.x - big.min.x) / (small.max.x - small.min.x), 3.f, 0.05f);
  // A second line goes below the first by one line height; hung from the top, the first stays.
  WorldText& one = make("Stop");
  one.alignment = Alignment::UpperLeft;
  one.refresh();
  const Bounds top = one.mesh->bounds();
  WorldText& twoLines = make("Stop\nStop");
  twoLines.alignment = Alignment::UpperLeft;
  twoLines.refresh();
  const Bounds two = twoLines.mesh->bounds();
  EXPECT_FLOAT_EQ(two.max.y, top.max.y);
  EXPECT_NEAR(two.min.y, top.min.y - widgets->font()->lineHeight(1.f), 1e-4f);
}

TEST_F(WorldTextTest, AlignmentPicksTheBlockPointAtTheOrigin) {
  Font& font = *widgets->font();
  const float width = layoutTextLines(font, "Ab", 1.f, -1.f).at(0).width;
  const float lineH = font.lineHeight(1.f);
  const Bounds ref = make("Ab").mesh->bounds();  // centred on the origin by default
  struct Case {
    Alignment a;
    float dx, dy;  // block offset from the middle-centre placement, in widths and line heights
  } cases[] = {
      {Alignment::UpperLeft, 0.5f, -0.5f},   {Alignment::UpperCenter, 0.f, -0.5f},
      {Alignment::UpperRight, -0.5f, -0.5f}, {Alignment::MiddleLeft, 0.5f, 0.f},
      {Alignment::MiddleRight, -0.5f, 0.f},  {Alignment::LowerLeft, 0.5f, 0.5f},
      {Alignment::LowerCenter, 0.f, 0.5f},   {Alignment::LowerRight, -0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    auto& w = scene->createObject("Aligned").addComponent<WorldText>();
    w.text = "Ab";
    w.alignment = c.a;
    w.refresh();
    const Bounds b = w.mesh->bounds();
    EXPECT_NEAR(b.min.x - ref.min.x, c.dx * width, 1e-4f) << int(c.a);
    EXPECT_NEAR(b.min.y - ref.min.y, c.dy * lineH, 1e-4f) << int(c.a);
  }
  // Middle-centre: the line box (ascent to descent and gap) is centred on the origin.
  EXPECT_NEAR(ref.min.x + ref.max.x, 0.f, 0.1f);
  EXPECT_LT(ref.max.y, lineH * 0.5f);
  EXPECT_GT(ref.min.y, -lineH * 0.5f);
}

TEST_F(WorldTextTest, RebuildsOnlyWhenTextSettingsOrAtlasChange) {
  WorldText& w = make("42 %");
  const uint64_t v0 = w.mesh->version();
  EXPECT_FALSE(w.refresh());
  w.text = "42 %";  // the same text again
  w.color = Color(1, 0, 0, 1);
  EXPECT_FALSE(w.refresh());
  EXPECT_EQ(w.mesh->version(), v0);
  EXPECT_EQ(w.materials[0]->color, Color(1, 0, 0, 1));  // colour needs no new mesh

  auto changes = std::vector<std::function<void()>>{
      [&] { w.text = "43 %"; },      [&] { w.fontSize = 2.f; },  [&] { w.alignment = Alignment::LowerLeft; },
      [&] { w.lineSpacing = 1.5f; }, [&] { w.resolution = 32; },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    const uint64_t before = w.mesh->version();
    changes[i]();
    EXPECT_TRUE(w.refresh()) << i;
    EXPECT_GT(w.mesh->version(), before) << i;
    EXPECT_FALSE(w.refresh()) << i;
  }

  // Filling the atlas clears it; the old uvs point at nothing, so the mesh is rebuilt.
  Font& font = *widgets->font();
  const std::vector<Vec2> uvsBefore = w.mesh->uvs;
  const uint64_t gen = font.generation();
  for (uint32_t cp = 'A'; font.generation() == gen && cp < 0x2000; ++cp) font.glyph(cp, 250);
  ASSERT_NE(font.generation(), gen);
  EXPECT_TRUE(w.refresh());
  EXPECT_EQ(w.mesh->positions.size(), 4u * 3u);  // "43%": every glyph placed again
  EXPECT_NE(w.mesh->uvs, uvsBefore);
}

TEST_F(WorldTextTest, WidgetPassCatchesTextSetLateInTheFrame) {
  auto& w = scene->createObject("Label").addComponent<WorldText>();
  frame();
  EXPECT_TRUE(w.mesh->indices.empty());
  w.text = "99 %";  // as code running after the text's own late hook would
  widgets->build(*scene);
  EXPECT_EQ(w.mesh->triangleCount(), 6u);
  w.object().setActive(false);
  w.text = "100 %";
  widgets->build(*scene);
  EXPECT_EQ(w.mesh->triangleCount(), 6u);  // hidden texts wait until shown
}

TEST_F(WorldTextTest, SceneFilesCarryWorldTextAndRadialFillFields) {
  registerWidgetComponents(Engine::get().registry());
  const char* text = R"({"format": 1, "objects": [
    {"id": 1, "name": "Percent", "components": [{"type": "WorldText", "fields": {
      "text": " 50 %", "fontSize": 0.5, "color": [0, 1, 0, 1], "alignment": "LowerRight",
      "lineSpacing": 1.2, "resolution": 48}}]},
    {"id": 2, "name": "Ring", "components": [{"type": "Image", "fields": {
      "imageType": "Filled", "fillMethod": "Radial", "fillOrigin": 2, "clockwise": false, "fillAmount": 0.3}}]}
  ]})";
  auto roots = buildScene(*scene, parseSceneText(text, "test.json"));
  ASSERT_EQ(roots.size(), 2u);
  auto* w = roots[0]->component<WorldText>();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->text, " 50 %");
  EXPECT_FLOAT_EQ(w->fontSize, 0.5f);
  EXPECT_EQ(w->color, Color(0, 1, 0, 1));
  EXPECT_EQ(w->alignment, Alignment::LowerRight);
  EXPECT_FLOAT_EQ(w->lineSpacing, 1.2f);
  EXPECT_EQ(w->resolution, 48);
  auto* img = roots[1]->component<Image>();
  ASSERT_TRUE(img);
  EXPECT_EQ(img->fillMethod, FillMethod::Radial);
  EXPECT_EQ(img->fillOrigin, 2);
  EXPECT_FALSE(img->clockwise);

  EXPECT_EQ(callByName(*roots[0], "SetText", Value(std::string("7 %"))), 1);
  EXPECT_EQ(w->text, "7 %");
  // Written back, the generated mesh and material stay out of the file.
  const Json written = writeObjects({roots[0], roots[1]});
  const std::string dump = written.dump();
  EXPECT_NE(dump.find("\"7 %\""), std::string::npos);
  EXPECT_EQ(dump.find("\"materials\""), std::string::npos);
  EXPECT_NE(dump.find("\"Radial\""), std::string::npos);
}
