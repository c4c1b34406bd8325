/*
 * Draws text as one image object per character. UpdateText splits the text into lines, makes a
 * "Row" object for each under its own object and fills it with glyphs from the
 * UIBitmapFontController. The controller's children are the pool of spare glyphs: a glyph is in it
 * while it is parented there. A FontType finds its sprites through a dictionary built on first
 * use, and the same class supplies the widths for the layout.
 */
#include "ui/ui_bitmap_font.hpp"

#include <charconv>
#include <stdexcept>

#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/layout_group.hpp"
#include "engine/widgets/layout_rect.hpp"
#include "engine/widgets/text.hpp"

namespace {
// Bytes of multi-byte UTF-8 characters are 0x80 and up, so this test never cuts into one.
bool blank(uint32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string trimmedText(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && blank(uint8_t(s[a]))) ++a;
  while (b > a && blank(uint8_t(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

bool live(const engine::Transform* t) { return t && !t->object().destroyed(); }
}  // namespace

// ---- FontType ----------------------------------------------------------------

void engine::Codec<FontType>::fields(engine::RecordFields<FontType>& f) {
  f.field("fontName", &FontType::fontName).field("fontCharacters", &FontType::fontCharacters);
}

// A sprite's name is its character's code in decimal: "65" is the sprite for A. A null sprite, a
// name that isn't wholly a number or a second sprite for the same character throws. The map is
// built aside and moved in last, so after a throw dict is as before.
void FontType::CreateDictionary() {
  std::map<char16_t, std::shared_ptr<engine::Sprite>> d;
  for (const auto& sprite : fontCharacters) {
    const std::string name = sprite ? sprite->name : std::string();
    int code = 0;
    auto r = std::from_chars(name.data(), name.data() + name.size(), code);
    if (name.empty() || r.ec != std::errc() || r.ptr != name.data() + name.size())
      throw std::invalid_argument("bitmap font '" + fontName + "': sprite name '" + name + "' is not a number");
    if (!d.emplace(char16_t(code), sprite).second)
      throw std::invalid_argument("bitmap font '" + fontName + "': two sprites for character " + name);
  }
  dict = std::move(d);
}

const engine::Sprite* FontType::find(uint32_t cp) const {
  // The range check comes before the cast, which would otherwise turn 0x10041 into 0x41 and find
  // the glyph of A.
  if (!dict || cp > 0xFFFF) return nullptr;
  auto it = dict->find(char16_t(cp));
  return it == dict->end() ? nullptr : it->second.get();
}

float FontType::advance(uint32_t cp, float size) const {
  const engine::Sprite* s = find(cp);
  return s ? s->rect.z * size : 0.f;
}

// The tallest sprite of the whole font, not of the text, so that rows are equally high; 0 before
// the dictionary exists.
float FontType::lineHeight(float size) const {
  float h = 0.f;
  if (dict)
    for (auto& [c, s] : *dict) h = std::max(h, s->rect.w);
  return h * size;
}

bool FontType::hasGlyph(uint32_t cp) const { return find(cp) != nullptr; }

// ---- UIBitmapFontController -------------------------------------------------

FontType* UIBitmapFontController::font(int index) const {
  if (index < 0 || index >= int(fonts.size())) return nullptr;
  // Non-const because callers build the dictionary through it. It points into fonts, so it may
  // dangle once that vector grows.
  return const_cast<FontType*>(&fonts[size_t(index)]);
}

// A pooled glyph is still the controller's child when it is returned. The caller must give it
// another parent before the next call, or the same object is handed out again.
engine::Transform* UIBitmapFontController::GetSprite(char16_t character, int fontIndex, const engine::Color& color) {
  FontType* f = font(fontIndex);
  if (!f) return nullptr;
  if (!f->dict) f->CreateDictionary();
  auto it = f->dict->find(character);
  if (it == f->dict->end()) return nullptr;
  const std::shared_ptr<engine::Sprite>& sprite = it->second;

  engine::SceneObject* glyph = nullptr;
  for (engine::Transform* c : transform().children())
    if (live(c)) {
      glyph = &c->object();
      break;
    }
  if (!glyph) {
    glyph = &scene().createObject("Glyph");
    glyph->addComponent<engine::LayoutRect>();
  }
  auto* rect = glyph->component<engine::LayoutRect>();
  if (!rect) rect = &glyph->addComponent<engine::LayoutRect>();
  auto* image = glyph->component<engine::Image>();
  if (!image) image = &glyph->addComponent<engine::Image>();
  image->hitTest = false;
  image->preserveAspect = true;
  image->sprite = sprite;
  image->color = color;
  const engine::Vec2 px(sprite->rect.z, sprite->rect.w);
  // Pixels to a fraction of the sprite: 5 on a width of 20 gives 0.25. An empty sprite gets the
  // middle instead of a division by zero.
  rect->pivot = engine::Vec2(px.x > 0.f ? sprite->pivot.x / px.x : 0.5f, px.y > 0.f ? sprite->pivot.y / px.y : 0.5f);
  image->setNativeSize();
  return &glyph->transform();
}

std::vector<std::string> UIBitmapFontController::GetFontNames() const {
  std::vector<std::string> names;
  for (const auto& f : fonts) names.push_back(f.fontName);
  return names;
}

// ---- UIBitmapFont -------------------------------------------------------------

UIBitmapFontController* UIBitmapFont::findController() const {
  return scene().findComponent<UIBitmapFontController>();
}

void UIBitmapFont::onCreate() {
  fontController = findController();
  if (!fontController) {
    engine::SceneObject& o = scene().createObject("UIBitmapFontController");
    fontController = &o.addComponent<UIBitmapFontController>();
  }
  // The rows are stacked from top to bottom here, and a horizontal group would lay out the same
  // children.
  if (auto* h = object().component<engine::HorizontalLayoutGroup>()) scene().destroy(*h);
  // An existing group keeps its settings; the defaults go only to a new one.
  if (auto* v = object().component<engine::VerticalLayoutGroup>()) {
    layoutGroup = v;
  } else {
    auto& g = object().addComponent<engine::VerticalLayoutGroup>();
    g.expandChildHeight = false;
    g.expandChildWidth = false;
    g.childAlignment = engine::Alignment::UpperCenter;
    layoutGroup = &g;
  }
  if (auto* c = object().component<engine::ContentFitter>()) {
    contentFilter = c;
  } else {
    auto& c2 = object().addComponent<engine::ContentFitter>();
    c2.horizontalFit = engine::FitMode::PreferredSize;
    c2.verticalFit = engine::FitMode::PreferredSize;
    contentFilter = &c2;
  }
}

void UIBitmapFont::text(const std::string& value) {
  UpdateText(value, true);
  _text = value;
}

void UIBitmapFont::color(const engine::Color& value) {
  UpdateColor(value);
  _color = value;
}

void UIBitmapFont::spacing(const engine::Vec2& value) {
  UpdateSpacing(value);
  _spacing = value;
}

// A child counts as a row if it has a HorizontalLayoutGroup, so other children are left alone. The
// list is a copy, so callers may reparent while they go through it.
std::vector<engine::Transform*> UIBitmapFont::rows() const {
  std::vector<engine::Transform*> out;
  for (engine::Transform* c : transform().children())
    if (live(c) && c->object().component<engine::HorizontalLayoutGroup>()) out.push_back(c);
  return out;
}

template <class F> void UIBitmapFont::eachGlyph(F&& f) const {
  for (engine::Transform* row : rows())
    for (engine::Transform* g : row->children())
      if (live(g))
        if (auto* img = g->object().component<engine::Image>()) f(*img);
}

void UIBitmapFont::UpdateText(const std::string& newText, bool forceUpdate) {
  if (!forceUpdate && newText == _text) return;
  if (!fontController) fontController = findController();
  UIBitmapFontController* ctrl = fontController.get();
  _text = newText;

  // Glyphs go back to the pool; the rows themselves are made anew.
  std::vector<engine::Transform*> old = rows();
  for (auto r = old.rbegin(); r != old.rend(); ++r) {
    // Copied, since moving a glyph to the pool changes the row's own list.
    std::vector<engine::Transform*> glyphs = (*r)->children();
    for (auto g = glyphs.rbegin(); g != glyphs.rend(); ++g)
      if (live(*g) && ctrl) (*g)->setParent(&ctrl->transform(), false);
    (*r)->setParent(nullptr, false);
    scene().destroy((*r)->object());
  }

  FontType* font = ctrl ? ctrl->font(fontIndex) : nullptr;
  if (font && !font->dict) font->CreateDictionary();
  // Lines split as any text is; each row sized from the glyphs' own widths.
  static const FontType kNoFont;
  // kNoFont has no dictionary, so without a font the rows are made with no width or height.
  const engine::GlyphMetrics& metrics = font ? static_cast<const engine::GlyphMetrics&>(*font) : kNoFont;
  for (engine::TextLine& line : engine::layoutTextLines(metrics, trimmedText(newText), 1.f, -1.f)) {
    size_t a = 0, b = line.chars.size();
    while (a < b && blank(line.chars[a])) ++a;
    while (b > a && blank(line.chars[b - 1])) --b;
    engine::SceneObject& row = scene().createObject("Row");
    row.transform().setParent(&transform(), false);
    auto& rect = row.addComponent<engine::LayoutRect>();
    auto& group = row.addComponent<engine::HorizontalLayoutGroup>();
    group.expandChildHeight = false;
    group.expandChildWidth = false;
    group.childAlignment = engine::Alignment::UpperCenter;
    group.spacing = _spacing.x;
    float width = 0.f;
    int drawn = 0;
    for (size_t k = a; k < b; ++k) {
      const uint32_t cp = line.chars[k];
      if (cp > 0xFFFF || !ctrl) continue;
      engine::Transform* g = ctrl->GetSprite(char16_t(cp), fontIndex, _color);
      // A character without a sprite leaves no gap and isn't counted for the spacing.
      if (!g) continue;
      g->setParent(&row.transform(), false);
      width += metrics.advance(cp, 1.f);
      ++drawn;
    }
    // Glyphs 10, 12 and 8 wide with spacing 2 make 30 + 2 × 2 = 34. The max keeps a row with
    // nothing drawn from counting −1 gaps.
    rect.size = engine::Vec2(width + _spacing.x * float(std::max(0, drawn - 1)), metrics.lineHeight(1.f));
  }
}

// Remembered as well as applied, because UpdateText colours the glyphs it fetches with _color.
void UIBitmapFont::UpdateColor(const engine::Color& newColor) {
  _color = newColor;
  eachGlyph([&](engine::Image& img) { img.color = newColor; });
}

void UIBitmapFont::UpdateSpacing(const engine::Vec2& newSpacing) {
  _spacing = newSpacing;
  if (engine::VerticalLayoutGroup* v = layoutGroup.get()) v->spacing = newSpacing.y;
  for (engine::Transform* row : rows())
    if (auto* h = row->object().component<engine::HorizontalLayoutGroup>()) h->spacing = newSpacing.x;
}

// Acts on the glyphs present now; _color stays, so text set later starts in the old colour.
void UIBitmapFont::CrossFadeColor(const engine::Color& targetColor, float duration, bool ignoreTimeScale,
                                  bool useAlpha) {
  eachGlyph([&](engine::Image& img) { img.crossFadeColor(targetColor, duration, ignoreTimeScale, useAlpha); });
}

void UIBitmapFont::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  eachGlyph([&](engine::Image& img) { img.crossFadeAlpha(alpha, duration, ignoreTimeScale); });
}
