#include "engine/widgets/gui.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/text.hpp"
#include "widget_fixture.hpp"

using namespace engine;

namespace {
// Screen box of the quad starting at vertex `v`.
Vec4 quadBox(const UiDrawList& l, size_t v) {
  Vec2 lo(1e9f), hi(-1e9f);
  for (size_t i = v; i < v + 4; ++i) {
    lo = glm::min(lo, l.vertices[i].position);
    hi = glm::max(hi, l.vertices[i].position);
  }
  return {lo.x, lo.y, hi.x, hi.y};
}
}  // namespace

TEST_F(WidgetFixture, ImagesMapSpritesFillAndAspect) {
  auto tex = std::make_shared<Texture>(64, 32);
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = tex;
  sprite->rect = Vec4(16, 0, 32, 16);  // a 32 × 16 cut from the bottom middle
  auto& r = rect("I", {200, 100}, nullptr, {0, 0}, {0, 0});
  auto& img = r.object().addComponent<Image>();
  img.sprite = sprite;
  img.color = Color(1, 0, 0, 1);
  layout();
  const UiDrawList& l = widgets->drawList();
  ASSERT_EQ(l.vertices.size(), 4u);
  EXPECT_EQ(quadBox(l, 0), Vec4(0, 620, 200, 720));  // y down from the top
  EXPECT_EQ(l.vertices[0].uv, Vec2(0.25f, 0.5f));    // top-left corner
  EXPECT_EQ(l.vertices[2].uv, Vec2(0.75f, 0.f));     // bottom-right corner
  EXPECT_EQ(l.vertices[0].color, (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(l.commands[0].texture, tex);

  img.imageType = ImageType::Filled;
  img.fillAmount = 0.25f;
  img.fillOrigin = 1;  // from the right
  layout();
  EXPECT_EQ(quadBox(l, 0), Vec4(150, 620, 200, 720));
  EXPECT_FLOAT_EQ(l.vertices[0].uv.x, 0.625f);
  img.fillAmount = 0.f;
  layout();
  EXPECT_TRUE(l.vertices.empty());

  img.imageType = ImageType::Simple;
  img.preserveAspect = true;
  r.size = {100, 100};  // sprite is 2:1, so 100 × 50 centred
  layout();
  EXPECT_EQ(quadBox(l, 0), Vec4(0, 645, 100, 695));
  img.setNativeSize();
  layout();
  EXPECT_EQ(r.rectSize(), Vec2(32, 16));
}

TEST_F(WidgetFixture, TextBecomesGlyphQuadsFromTheAtlasAligned) {
  auto& r = rect("T", {400, 100}, nullptr, {0, 0}, {0, 0});
  auto& t = r.object().addComponent<Text>();
  t.text = "Hi\nyou";
  t.fontSize = 30;
  t.alignment = Alignment::UpperRight;
  layout();
  const UiDrawList& l = widgets->drawList();
  ASSERT_EQ(l.vertices.size(), 5u * 4u);  // five visible glyphs
  EXPECT_EQ(l.commands[0].texture, widgets->font()->atlas());
  Vec4 all = quadBox(l, 0);
  for (size_t q = 1; q < 5; ++q) {
    const Vec4 b = quadBox(l, q * 4);
    all = Vec4(std::min(all.x, b.x), std::min(all.y, b.y), std::max(all.z, b.z), std::max(all.w, b.w));
  }
  EXPECT_NEAR(all.z, 400, 4);   // right-aligned
  EXPECT_GT(all.y, 620);        // starts near the top of the box (screen y 620)
  EXPECT_LT(all.y, 630);
  EXPECT_GT(quadBox(l, 8).y, quadBox(l, 0).y + 25);  // second line below the first

  // The atlas holds the glyph coverage where the uvs point.
  const Texture& atlas = *widgets->font()->atlas();
  const UiVertex& tl = l.vertices[0];
  const UiVertex& br = l.vertices[2];
  const int cx = int((tl.uv.x + (br.uv.x - tl.uv.x) * 0.15f) * float(atlas.width()));
  int covered = 0;
  for (int y = int(br.uv.y * float(atlas.height())); y < int(tl.uv.y * float(atlas.height())); ++y)
    covered += atlas.pixel(cx, y).a > 128;
  EXPECT_GT(covered, 10);  // the stem of the H
}

TEST_F(WidgetFixture, TweensRunOnGameOrRealTime) {
  auto& a = rect("A", {10, 10}).object().addComponent<Image>();
  auto& b = rect("B", {10, 10}).object().addComponent<Image>();
  a.crossFadeAlpha(0.f, 1.f, true);
  b.crossFadeColor(Color(0, 0, 0, 0.5f), 1.f, false, false);
  Engine::get().clock().setTimeScale(0.f);  // paused game: only the real-time fade moves
  for (int i = 0; i < 30; ++i) frame(1.0 / 60.0);
  EXPECT_NEAR(a.tint().a, 0.5f, 0.02f);
  EXPECT_FLOAT_EQ(b.tint().r, 1.f);
  Engine::get().clock().setTimeScale(1.f);
  for (int i = 0; i < 90; ++i) frame(1.0 / 60.0);
  EXPECT_FLOAT_EQ(a.tint().a, 0.f);
  EXPECT_FLOAT_EQ(b.tint().r, 0.f);
  EXPECT_FLOAT_EQ(b.tint().a, 1.f);  // colour only
  // The colour itself is left to code; the tint multiplies it.
  b.color = Color(0.5f, 1, 1, 1);
  EXPECT_FLOAT_EQ(b.drawColor().g, 0.f);
}

TEST_F(WidgetFixture, GuiPassDrawsOverCanvasesInPixels) {
  rect("Back", {1280, 720}).object().addComponent<Image>();
  struct Overlay : Component {
    void onGui() override {
      Gui* g = Gui::current();
      ASSERT_NE(g, nullptr);
      g->rect({10, 20, 30, 40}, Color(0, 0, 1, 1));
      g->label({0, 0, 300, 30}, "16.7 ms (60 fps)", 14, Color(0, 0, 0.5f, 1));
    }
  };
  scene->createObject("Overlay").addComponent<Overlay>();
  frame();
  const UiDrawList& l = widgets->drawList();
  ASSERT_GT(l.vertices.size(), 8u);
  EXPECT_EQ(quadBox(l, 0), Vec4(0, 0, 1280, 720));  // the canvas first
  EXPECT_EQ(quadBox(l, 4), Vec4(10, 20, 40, 60));   // then the GUI rectangle, top-left origin
  EXPECT_EQ(l.vertices[4].color, (Rgba8{0, 0, 255, 255}));
  ASSERT_EQ(l.commands.size(), 2u);  // plain quads share one command, the label's glyphs use the atlas
  EXPECT_EQ(l.commands[1].texture, widgets->font()->atlas());
  const size_t n = l.vertices.size();
  frame();
  EXPECT_EQ(widgets->drawList().vertices.size(), n);  // redrawn, not piled up
}

namespace {
std::vector<Vec2> positionsOf(const UiDrawList& l) {
  std::vector<Vec2> out;
  for (const UiVertex& v : l.vertices) out.push_back(v.position);
  return out;
}
}  // namespace

// A text keeps its laid-out glyphs between frames, and lays out again whenever anything
// it is laid out from changes.
TEST_F(WidgetFixture, TextIsLaidOutAgainExactlyWhenItsInputsChange) {
  struct Change {
    const char* what;
    void (*apply)(Text&, LayoutRect&);
  };
  const Change changes[] = {
      {"the string", [](Text& t, LayoutRect&) { t.text = "Stop requested"; }},
      {"the string, same length", [](Text& t, LayoutRect&) { t.text = "Next stoq, Quay\nGarage"; }},
      {"the size", [](Text& t, LayoutRect&) { t.fontSize = 22.f; }},
      {"the alignment", [](Text& t, LayoutRect&) { t.alignment = Alignment::LowerRight; }},
      {"the line spacing", [](Text& t, LayoutRect&) { t.lineSpacing = 2.f; }},
      {"wrapping", [](Text& t, LayoutRect&) { t.wrap = true; }},
      {"the box of a wrapped text", [](Text& t, LayoutRect& r) {
         t.wrap = true;
         r.size = {60, 100};
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    auto& r = rect("T", {90, 100});
    auto& t = r.object().addComponent<Text>();
    t.text = "Next stop, Quay\nGarage";
    layout();
    const std::vector<Vec2> first = positionsOf(widgets->drawList());
    ASSERT_FALSE(first.empty());
    layout();
    EXPECT_EQ(positionsOf(widgets->drawList()), first) << "unchanged, drawn the same";
    // The same change made on a fresh text gives what the kept one must now show.
    c.apply(t, r);
    layout();
    const std::vector<Vec2> changed = positionsOf(widgets->drawList());
    EXPECT_NE(changed, first);
    scene->destroyNow(r.object());
    auto& r2 = rect("T", {90, 100});
    auto& fresh = r2.object().addComponent<Text>();
    fresh.text = "Next stop, Quay\nGarage";
    c.apply(fresh, r2);
    layout();
    EXPECT_EQ(positionsOf(widgets->drawList()), changed);
    scene->destroyNow(r2.object());
  }
}

// With nothing to draw, frames make no quads and rasterise no glyph, yet the widgets
// keep their layout and hit areas.
TEST_F(WidgetFixture, FramesWithNothingDrawnDoNoTextWork) {
  auto& r = rect("Label", {300, 60});
  r.object().addComponent<Image>();
  r.object().addComponent<Text>().text = "Garage \u2192 Quay";
  widgets->setSubmit({});  // no renderer either: nobody draws
  Font* font = widgets->font();
  const uint64_t atlasVersion = font->atlas()->version();
  frame();
  frame();
  EXPECT_TRUE(widgets->drawList().vertices.empty());
  EXPECT_EQ(font->atlas()->version(), atlasVersion) << "no glyph was rasterised";
  EXPECT_EQ(widgets->hitTest({640, 360}), r.object().component<Image>());
}
