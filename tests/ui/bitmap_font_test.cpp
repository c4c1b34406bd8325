// Bitmap-font text: rows and glyphs, the glyph pool, colours and spacing.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/engine.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/layout_group.hpp"
#include "ui/ui_bitmap_font.hpp"

using engine::Engine;

namespace {

// A font of A, B and the space, each sprite 10 × 20 pixels.
struct BitmapFontTest : ::testing::Test {
  engine::Scene scene{"Text"};
  UIBitmapFontController* ctrl = nullptr;
  std::shared_ptr<engine::Texture> sheet = std::make_shared<engine::Texture>(64, 32);

  void SetUp() override {
    Engine::get().reset();
    ctrl = &scene.createObject("Fonts").addComponent<UIBitmapFontController>();
    FontType f;
    f.fontName = "Caps";
    for (const char* name : {"65", "66", "32"}) f.fontCharacters.push_back(sprite(name));
    ctrl->fonts.push_back(f);
  }
  void TearDown() override { Engine::get().reset(); }

  std::shared_ptr<engine::Sprite> sprite(const std::string& name) {
    auto s = std::make_shared<engine::Sprite>();
    s->name = name;
    s->texture = sheet;
    s->rect = {0.f, 0.f, 10.f, 20.f};
    s->pivot = {5.f, 5.f};
    return s;
  }
  UIBitmapFont& text(const char* name = "Label") {
    auto& o = scene.createObject(name);
    o.addComponent<engine::LayoutRect>();
    return o.addComponent<UIBitmapFont>();
  }
  static std::vector<size_t> rowSizes(const UIBitmapFont& t) {
    std::vector<size_t> out;
    for (auto* r : t.rows()) out.push_back(r->children().size());
    return out;
  }
  size_t parked() const { return ctrl->transform().children().size(); }
};

}  // namespace

TEST_F(BitmapFontTest, LinesBecomeRowsOfDrawableCharacters) {
  auto& t = text();
  EXPECT_EQ(t.fontController.get(), ctrl);
  ASSERT_NE(t.layoutGroup.get(), nullptr);
  EXPECT_EQ(t.layoutGroup->childAlignment, engine::Alignment::UpperCenter);
  struct Row {
    const char* text;
    std::vector<size_t> rows;
  };
  const Row rows[] = {
      {"A\n\nB", {1, 0, 1}},        // the empty line stays as an empty row
      {"  AB  \n B \r\n", {2, 1}},  // ends of the text and of every line trimmed
      {"A B", {3}},                 // an inner blank is drawn: the font has a space
      {"AxB", {2}},                 // a character the font lacks leaves no gap
      {"", {0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    t.text(r.text);
    EXPECT_EQ(rowSizes(t), r.rows);
  }
  t.text("AB");
  auto* row = t.rows().front();
  EXPECT_FLOAT_EQ(row->object().component<engine::LayoutRect>()->size.x, 20.f);
  auto* glyph = row->children().front()->object().component<engine::Image>();
  EXPECT_FALSE(glyph->hitTest);
  EXPECT_TRUE(glyph->preserveAspect);
  EXPECT_EQ(glyph->sprite->name, "65");
  EXPECT_EQ(glyph->object().component<engine::LayoutRect>()->pivot, engine::Vec2(0.5f, 0.25f));
}

TEST_F(BitmapFontTest, GlyphsComeBackFromThePoolAcrossTexts) {
  auto& a = text("A");
  a.text("ABAB");
  const size_t made = scene.objects().size();
  a.text("ABAB");  // the same text rebuilds from the glyphs it just let go
  EXPECT_EQ(rowSizes(a), std::vector<size_t>{4});
  EXPECT_EQ(parked(), 0u);
  a.text("AB");  // a shorter one parks the rest
  EXPECT_EQ(parked(), 2u);
  auto& b = text("B");
  b.text("BA");  // another text takes them
  EXPECT_EQ(parked(), 0u);
  a.text("ABA");
  EXPECT_EQ(parked(), 0u);
  // Only rows and the second text's own objects are new; every glyph was reused
  // until the two texts together needed more than the first one ever had.
  size_t glyphs = 0;
  for (auto* t : {&a, &b})
    for (size_t n : rowSizes(*t)) glyphs += n;
  EXPECT_EQ(glyphs, 5u);
  EXPECT_LE(scene.objects().size(), made + 8);
}

TEST_F(BitmapFontTest, ColourSpacingAndBadFonts) {
  auto& t = text();
  t.text("AB\nA");
  t.color(engine::Color(1.f, 0.f, 0.f, 1.f));
  for (auto* r : t.rows())
    for (auto* g : r->children()) EXPECT_EQ(g->object().component<engine::Image>()->color, t.color());
  t.text("B");  // built later, still in the new colour
  EXPECT_EQ(t.rows().front()->children().front()->object().component<engine::Image>()->color, t.color());
  t.spacing(engine::Vec2(3.f, 7.f));
  EXPECT_FLOAT_EQ(t.layoutGroup->spacing, 7.f);
  EXPECT_FLOAT_EQ(t.rows().front()->object().component<engine::HorizontalLayoutGroup>()->spacing, 3.f);

  for (int index : {1, -1}) {
    t.fontIndex = index;
    t.text("AB");
    EXPECT_EQ(rowSizes(t), std::vector<size_t>{0});
  }
  EXPECT_EQ(ctrl->GetFontNames(), std::vector<std::string>{"Caps"});

  FontType bad;
  bad.fontCharacters = {sprite("65"), sprite("sixty-six")};
  EXPECT_THROW(bad.CreateDictionary(), std::invalid_argument);
  bad.fontCharacters = {sprite("65"), sprite("65")};
  EXPECT_THROW(bad.CreateDictionary(), std::invalid_argument);
}

TEST_F(BitmapFontTest, ATextWithoutControllerMakesAnEmptyOne) {
  engine::Scene bare("Bare");
  auto& o = bare.createObject("Label");
  o.addComponent<engine::HorizontalLayoutGroup>();
  auto& t = o.addComponent<UIBitmapFont>();
  ASSERT_NE(t.fontController.get(), nullptr);
  EXPECT_EQ(t.fontController->object().name(), "UIBitmapFontController");
  EXPECT_EQ(t.fontController->transform().parent(), nullptr);
  t.text("AB");
  EXPECT_EQ(rowSizes(t), std::vector<size_t>{0});
}
