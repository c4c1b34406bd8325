/*
 * Paints the start-up artwork in memory, builds the scenes that use it and writes both to the data
 * folder. writeStartupContent drives the work: makeStartupArt fills a StartupArt, then the build
 * functions each fill an empty scene, which is saved as JSON. The art has to be complete before a
 * scene is built, because the builders hand out its textures and glyph sprites by shared pointer.
 * Texture rows count from the bottom, so y grows upwards in the painting code. The first failure
 * stops the work, leaves a message in error and keeps the files written so far.
 */
#include "content/startup_scenes.hpp"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "content/game_scene_kit.hpp"
#include "content/hud_kit.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/screen_picture.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene_object.hpp"
#include "engine/scene_file.hpp"
#include "engine/widgets/canvas.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/text.hpp"
#include "engine/widgets/world_text.hpp"
#include "kit/vantu_android_permissions.hpp"
#include "kit/vantu_loading_scene.hpp"
#include "kit/vantu_local_notification.hpp"
#include "kit/vantu_rec_game_play.hpp"
#include "kit/vantu_social.hpp"
#include "kit/vantu_tools.hpp"
#include "ui/loading_scene.hpp"
#include "ui/screen_fade.hpp"
#include "ui/splash_controller.hpp"
#include "ui/ui_bitmap_font.hpp"

namespace content {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

namespace {

// Alpha is blended along with the colour channels. The clamp lets callers pass a fraction that
// strays out of range without overshooting either end.
Color mix(const Color& a, const Color& b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }

// Deterministic, so the build writes the same picture every time.
struct Lcg {
  uint32_t s;
  // The state wraps as unsigned arithmetic does. Its upper 24 bits fit a float exactly, so the
  // result runs from 0 up to but not including 1, and int(next() * 70.f) stays within 0 to 69.
  float next() {
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1u << 24);
  }
};

// The upper bounds are exclusive and the box is clipped to the texture, so callers may pass shapes
// that hang over an edge. A box with x1 <= x0 or y1 <= y0 paints nothing.
void fillRect(engine::Texture& t, int x0, int y0, int x1, int y1, const Color& c) {
  for (int y = std::max(0, y0); y < std::min(t.height(), y1); ++y)
    for (int x = std::max(0, x0); x < std::min(t.width(), x1); ++x) t.setPixel(x, y, c);
}

// The rim is softened over one pixel, measured from pixel centres: full cover at r - 0.5, half at
// r, none from r + 0.5. With r = 30, a centre 29.8 away gets 0.7 of the colour. The bounds reach a
// pixel further than the radius so that this rim is not cut off.
void fillDisc(engine::Texture& t, float cx, float cy, float r, const Color& c) {
  for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
    for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
      if (x < 0 || y < 0 || x >= t.width() || y >= t.height()) continue;
      const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
      const float a = std::clamp(r - d + 0.5f, 0.f, 1.f);
      if (a > 0.f) {
        const engine::Rgba8 o = t.pixel(x, y);
        // What lies beneath counts as opaque whatever its stored alpha, so the blend carries no
        // transparency over from the old pixel.
        const Color under(o.r / 255.f, o.g / 255.f, o.b / 255.f, 1.f);
        t.setPixel(x, y, mix(under, c, a));
      }
    }
}

// The city at dusk: sky, sun, a skyline with lit windows, the road and a bus.
std::shared_ptr<engine::Texture> paintPoster() {
  const int w = 960, h = 540, ground = 120;
  auto t = std::make_shared<engine::Texture>(w, h);
  t->setName("StartupPoster");
  const Color skyTop = rgb(0x141a3d), skyLow = rgb(0xf2884a), glow = rgb(0xffd27a);
  for (int y = 0; y < h; ++y) {
    // k is 0 at the horizon and nearly 1 at the top row. Below the ground it is negative, where
    // pow with a fractional exponent would give NaN, so pow is evaluated in the sky branch only.
    // The exponent 0.7 brings the dark colour down sooner: halfway up, the mix is already about
    // 0.62.
    const float k = float(y - ground) / float(h - ground);
    const Color c = y < ground ? rgb(0x23222a) : mix(skyLow, skyTop, std::pow(k, 0.7f));
    for (int x = 0; x < w; ++x) t->setPixel(x, y, c);
  }
  fillDisc(*t, w * 0.72f, ground + 120.f, 70.f, mix(glow, skyLow, 0.2f));
  fillDisc(*t, w * 0.72f, ground + 120.f, 56.f, glow);
  // The skyline depends on the order of draws as well as on the seed. Each lit window takes one
  // more draw for its tint, so changing the window spacing or the odds also changes every tower
  // that follows.
  Lcg rnd{20261224u};
  // Two rows of towers: the far one lighter, the near one darker with windows.
  for (int layer = 0; layer < 2; ++layer) {
    const Color body = layer == 0 ? rgb(0x4b3a5e) : rgb(0x1d1830);
    // Starting left of the picture lets the edge cut through the first tower; fillRect clips it.
    // Each step is 40 to 109 pixels, and the tower is painted 4 narrower to leave a gap.
    int x = -10;
    while (x < w) {
      const int bw = 40 + int(rnd.next() * 70.f);
      const int bh = (layer == 0 ? 90 : 50) + int(rnd.next() * (layer == 0 ? 200.f : 170.f));
      fillRect(*t, x, ground, x + bw - 4, ground + bh, body);
      if (layer == 1)
        for (int wy = ground + 14; wy < ground + bh - 10; wy += 16)
          for (int wx = x + 6; wx < x + bw - 12; wx += 12)
            if (rnd.next() < 0.45f) fillRect(*t, wx, wy, wx + 6, wy + 8, mix(glow, rgb(0xfff1c1), rnd.next()));
      x += bw;
    }
  }
  // Road with its centre dashes.
  fillRect(*t, 0, 0, w, ground, rgb(0x2b2a31));
  fillRect(*t, 0, ground - 6, w, ground, rgb(0x8d8a94));
  for (int x = 10; x < w; x += 70) fillRect(*t, x, 38, x + 38, 44, rgb(0xe8e2cf));
  // The bus, side on, heading right.
  const int bx0 = 170, bx1 = 610, by0 = 56, by1 = 196;
  fillRect(*t, bx0, by0, bx1, by1, rgb(0xf2b82a));
  fillRect(*t, bx0, by0, bx1, by0 + 22, rgb(0xc9861c));
  fillRect(*t, bx0 + 4, by1 - 10, bx1 - 4, by1, rgb(0xffd35a));
  // Six windows start at x = 188, 250 and so on up to 498. The last one ends at 548 and reaches
  // past the door's left edge at 536, so the door has to be painted after them.
  for (int wx = bx0 + 18; wx < bx1 - 90; wx += 62) fillRect(*t, wx, by0 + 70, wx + 50, by1 - 22, rgb(0x2c3f63));
  fillRect(*t, bx1 - 74, by0 + 30, bx1 - 42, by1 - 22, rgb(0x2c3f63));  // door
  fillRect(*t, bx1 - 30, by0 + 70, bx1, by1 - 22, rgb(0x38527e));       // windscreen
  fillRect(*t, bx0 + 10, by0 + 44, bx1 - 100, by0 + 54, rgb(0x1f7a8c));  // stripe
  fillDisc(*t, bx1 - 6.f, by0 + 40.f, 7.f, rgb(0xfff3b0));                // headlamp
  // The wheels come last so that they cover the lower edge of the body. Their centres lie at y =
  // 58 with radius 30, which puts the tyres down to y = 28, on the road.
  for (float cx : {bx0 + 80.f, bx1 - 110.f}) {
    fillDisc(*t, cx, by0 + 2.f, 30.f, rgb(0x141318));
    fillDisc(*t, cx, by0 + 2.f, 13.f, rgb(0x9a98a3));
  }
  return t;
}

// Capitals, digits and a few signs in a bold face with a warm gradient, a dark
// outline and a drop shadow: the display style of titles and big numbers.
void rasteriseDisplayFont(const std::string& file, StartupArt& art) {
  // A file that cannot be opened simply yields no bytes. The empty test below must come first,
  // since stb_truetype would read the header through the pointer. The library keeps that pointer
  // in info and copies nothing, so bytes has to live until the last glyph is drawn.
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo info{};
  if (bytes.empty() || !stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)))
    throw std::runtime_error("cannot read the display font face " + file);
  const float px = 72.f, scale = stbtt_ScaleForPixelHeight(&info, px);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const int outline = 4, shadow = 4;
  // descent is negative in stb_truetype, so ascent - descent is the full height, about 72 pixels
  // at this scale. The outline takes 4 at the top and at the bottom, and the shadow 4 more below,
  // which makes cells of about 84.
  const int cellH = int(std::ceil((ascent - descent) * scale)) + 2 * outline + shadow;
  const int baseline = int(std::ceil(-descent * scale)) + outline + shadow;  // from the cell's bottom
  const std::string chars = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ%#.-:/!?";
  const int sheetW = 1024, sheetH = 512;
  auto sheet = std::make_shared<engine::Texture>(sheetW, sheetH, engine::Rgba8{0, 0, 0, 0});
  sheet->setName("DisplayFont");
  const Color top = rgb(0xfff07a), bottom = rgb(0xff8a1c), ink = rgb(0x1a1222), shade(0.f, 0.f, 0.f, 0.55f);
  // Cells fill the sheet from the top row down. With cellH at 84 the rows start at y = 428, 342,
  // 256, 170 and 84, so five rows fit in 512. Check this limit before adding characters or raising
  // px, outline or shadow.
  int penX = 0, penY = sheetH - cellH;
  for (char ch : chars) {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info, ch, &adv, &lsb);
    // The width is the glyph's advance plus room for the outline on both sides and the shadow on
    // the right, 12 pixels in all.
    const int cellW = int(std::ceil(adv * scale)) + 2 * outline + shadow;
    if (penX + cellW > sheetW) {
      penX = 0;
      penY -= cellH + 2;
    }
    // Coverage of the glyph in the cell, rows from the top.
    std::vector<float> cov(size_t(cellW) * size_t(cellH), 0.f);
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&info, ch, scale, scale, &x0, &y0, &x1, &y1);
    const int gw = x1 - x0, gh = y1 - y0;
    // The space has no bitmap, so its coverage stays zero. It still gets a transparent cell and a
    // sprite, which gives the text a glyph with the space's own width.
    if (gw > 0 && gh > 0) {
      std::vector<unsigned char> bm(size_t(gw) * size_t(gh));
      stbtt_MakeCodepointBitmap(&info, bm.data(), gw, gh, gw, scale, scale, ch);
      // y0 counts downwards from the baseline and is negative for the part above it. Adding it to
      // the baseline's distance from the cell's top gives the bitmap's first row. The test below
      // drops pixels of glyphs that reach out of their cell.
      const int ox = outline + x0, oy = (cellH - baseline) + y0;  // top row of the bitmap in the cell
      for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) {
          const int cx = ox + x, cy = oy + y;
          if (cx >= 0 && cy >= 0 && cx < cellW && cy < cellH) cov[size_t(cy) * cellW + cx] = bm[size_t(y) * gw + x] / 255.f;
        }
    }
    // Reads outside the cell count as empty, because the search around a pixel near the border
    // looks up to 4 pixels past it, and up to 8 for the shadow.
    auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= cellW || y >= cellH ? 0.f : cov[size_t(y) * cellW + x]; };
    for (int y = 0; y < cellH; ++y)
      for (int x = 0; x < cellW; ++x) {
        float ring = 0.f, drop = 0.f;
        // Taking the largest coverage within a radius of 4 thickens the glyph into its outline.
        // The same search, read 4 pixels to the left and 4 up, gives the thickened shape moved
        // right and down, which is the shadow.
        for (int dy = -outline; dy <= outline; ++dy)
          for (int dx = -outline; dx <= outline; ++dx)
            if (dx * dx + dy * dy <= outline * outline) {
              ring = std::max(ring, at(x + dx, y + dy));
              drop = std::max(drop, at(x + dx - shadow, y + dy - shadow));
            }
        const float fill = at(x, y);
        const Color face = mix(top, bottom, float(y) / float(cellH));
        Color c = shade * Color(1.f, 1.f, 1.f, drop);
        c = mix(c, ink, ring);
        // The strongest of shadow, outline and face sets the alpha. A pixel under the shadow alone
        // ends at 0.55, one fully in the outline at 1. The face then covers the ink in proportion
        // to fill, so its soft edge runs into the outline and not into transparency.
        c.a = std::max(std::max(drop * shade.a, ring), fill);
        const Color out = mix(Color(ink.r, ink.g, ink.b, c.a), Color(face.r, face.g, face.b, 1.f), fill);
        // y counts from the top of the cell here while the texture counts from the bottom, hence
        // the flip. Without it the glyphs would stand on their heads.
        sheet->setPixel(penX + x, penY + (cellH - 1 - y), Color(out.r, out.g, out.b, c.a));
      }
    auto sprite = std::make_shared<engine::Sprite>();
    // The name is the decimal character code, so 'A' is stored as "65". It is what ties a sprite
    // to its character, since the list itself carries no other key.
    sprite->name = std::to_string(int(ch));
    sprite->texture = sheet;
    sprite->rect = engine::Vec4(float(penX), float(penY), float(cellW), float(cellH));
    sprite->pivot = Vec2(float(cellW) * 0.5f, float(cellH) * 0.5f);
    art.displayGlyphs.push_back(sprite);
    // Two empty pixels between cells keep a filtered read at one glyph's edge from picking up its
    // neighbour.
    penX += cellW + 2;
  }
  art.displayFont = sheet;
}

engine::SceneObject& fadeObject(engine::Scene& s, const StartupArt& art) {
  auto& o = s.createObject("ScreenFade");
  auto& cam = o.addComponent<engine::Camera>();
  // Below the splash's own camera until the loading screen raises it.
  cam.depth = -1.f;
  // This camera clears nothing and its mask selects no layer, so it adds just the ScreenPicture
  // over what is already on the screen.
  cam.clearMode = engine::ClearMode::nothing;
  cam.cullingMask = 0;
  auto& picture = o.addComponent<engine::ScreenPicture>();
  picture.texture = art.dark;
  auto& fade = o.addComponent<ScreenFade>();
  fade.currentGUITexture = &picture;
  fade.currentCamera = &cam;
  return o;
}

// The splash and the loading screen each make their own controller next to their title, so both
// saved scenes carry a full reference to the glyph list.
void fontController(engine::Scene& s, const StartupArt& art) {
  auto& ctrl = s.createObject("UIBitmapFontController").addComponent<UIBitmapFontController>();
  FontType display;
  display.fontName = "Display";
  display.fontCharacters = art.displayGlyphs;
  ctrl.fonts.push_back(std::move(display));
}

void title(engine::Scene& s, engine::SceneObject& canvas, Vec2 pos, float scale) {
  // The size is scaled with the object: at 1.6 the 600 by 100 rectangle covers 960 by 160 canvas
  // units. The spacing below offsets the 12 extra pixels in each glyph cell, so it has to follow
  // changes to outline or shadow in rasteriseDisplayFont.
  auto& r = uiRect(s, canvas, "Title", at({0.5f, 1.f}), pos, {600.f, 100.f});
  r.object().transform().setLocalScale({scale, scale, 1.f});
  auto& text = r.object().addComponent<UIBitmapFont>();
  text.spacing(Vec2(-10.f, 0.f));  // the cells carry the outline and the shadow
  text.text("STOPLINE");
}

engine::SceneObject& canvasObject(engine::Scene& s, const char* name) {
  auto& o = s.createObject(name);
  o.addComponent<engine::Canvas>();
  o.addComponent<engine::LayoutRect>();
  return o;
}

// Unlit, because the loading scene that uses these materials contains no light. Without a texture
// the material is one plain colour.
std::shared_ptr<engine::Material> flat(const std::string& name, const Color& c,
                                       std::shared_ptr<engine::Texture> tex = nullptr) {
  auto m = std::make_shared<engine::Material>();
  m->name = name;
  m->color = c;
  m->texture = std::move(tex);
  m->unlit = true;
  return m;
}

// With no parent the object sits at the root, and pos and scale are then world values. Under a
// parent they are multiplied by its transform, which the progress bar relies on.
void box(engine::Scene& s, engine::SceneObject* parent, const char* name, Vec3 pos, Vec3 scale,
         std::shared_ptr<engine::Material> m, std::shared_ptr<engine::Mesh> mesh = primitiveMesh("box")) {
  auto& o = s.createObject(name, parent ? &parent->transform() : nullptr);
  o.transform().setLocalPosition(pos);
  o.transform().setLocalScale(scale);
  auto& r = o.addComponent<engine::MeshRenderer>();
  r.mesh = std::move(mesh);
  r.materials = {std::move(m)};
}

}  // namespace

StartupArt makeStartupArt(const std::string& boldFontFile) {
  StartupArt art;
  art.poster = paintPoster();
  // One flat colour needs no more than a few pixels. The names set on these textures become the
  // PNG file names, so the four must stay different or one file would overwrite another.
  art.dark = std::make_shared<engine::Texture>(4, 4, engine::Rgba8{6, 6, 10, 255});
  art.dark->setName("FadeOverlay");
  // The player's picture until a game service gives one: a bus-yellow disc.
  art.avatar = std::make_shared<engine::Texture>(64, 64, engine::Rgba8{0, 0, 0, 0});
  art.avatar->setName("DefaultAvatar");
  fillDisc(*art.avatar, 32.f, 32.f, 30.f, rgb(0xf2b82a));
  // Head and shoulders: the smaller disc at y = 40 is the upper one because y grows upwards. The
  // larger disc runs below row 0, where fillDisc skips the pixels.
  fillDisc(*art.avatar, 32.f, 40.f, 11.f, rgb(0x1d1830));
  fillDisc(*art.avatar, 32.f, 12.f, 17.f, rgb(0x1d1830));
  rasteriseDisplayFont(boldFontFile, art);
  return art;
}

void buildSplashScene(engine::Scene& s, const StartupArt& art) {
  auto& cam = s.createObject("Main Camera");
  auto& c = cam.addComponent<engine::Camera>();
  c.isMain = true;
  c.clearMode = engine::ClearMode::color;
  c.clearColor = rgb(0x0b0d18);
  fadeObject(s, art);
  fontController(s, art);
  auto& canvas = canvasObject(s, "SplashCanvas");
  // Anchors at opposite corners with a zero size make the poster follow the canvas at any screen
  // size. It takes no hits, so it cannot catch a touch meant for something else.
  auto& poster = uiRect(s, canvas, "Poster", Anchor{{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}}, {0.f, 0.f}, {0.f, 0.f});
  uiImage(poster.object(), Color(1.f), engine::Sprite::whole(art.poster, "StartupPoster")).hitTest = false;
  title(s, canvas, {0.f, -40.f}, 1.6f);
  uiText(s, canvas, "Tagline", "CITY BUS DRIVING", 26.f, engine::Alignment::MiddleCenter, kInkLight, at({0.5f, 1.f}),
         {0.f, -190.f}, {600.f, 34.f}, true);
  s.createObject("SplashController").addComponent<SplashController>();
}

void buildLoadingScene(engine::Scene& s, const StartupArt& art) {
  // Drawn over the fade overlay, which the loading screen raises to depth 99.
  auto& camObj = s.createObject("LoadingCamera");
  // Taken as a vertical angle, 30 degrees shows about 33.2 units of height at the poster, 62 units
  // away. The poster is 37.125 high and 66 wide, so it overfills the view up to an aspect of
  // nearly 2 to 1. Moving the camera or the poster means working this out again.
  camObj.transform().setPosition({0.f, 0.f, -50.f});
  auto& cam = camObj.addComponent<engine::Camera>();
  cam.isMain = true;
  cam.depth = 100.f;
  cam.fieldOfView = 30.f;
  cam.clearMode = engine::ClearMode::depthOnly;
  // The bar and its words sit in the sky under the title, clear of the painted bus.
  box(s, nullptr, "Poster", {0.f, 0.f, 12.f}, {66.f, 37.125f, 1.f}, flat("LoadingPoster", Color(0.5f, 0.5f, 0.55f, 1.f), art.poster),
      primitiveMesh("quad"));
  box(s, nullptr, "BarTrack", {0.f, 2.4f, 0.f}, {33.f, 2.2f, 0.2f}, flat("LoadingTrack", rgb(0x14121c)));
  auto& bar = s.createObject("CompletionBar");
  bar.transform().setPosition({-16.f, 2.4f, -0.3f});
  // The bar object marks the left end, and its Fill child is centred at 0.5 with width 1, so
  // scaling x stretches the fill to the right only. From -16, a scale of 16 reaches the middle and
  // 32 reaches x = 16, half a unit inside the 33-wide track. It starts at 0, an empty bar.
  bar.transform().setLocalScale({0.f, 1.5f, 1.f});
  box(s, &bar, "Fill", {0.5f, 0.f, 0.f}, {1.f, 1.f, 0.2f}, flat("LoadingFill", rgb(0xffa52a)));
  auto& pctObj = s.createObject("Completion");
  // Text sits nearer the camera than the bar and its track, whose front faces lie at z = -0.4 and
  // -0.1.
  pctObj.transform().setPosition({0.f, 5.3f, -0.5f});
  auto& pct = pctObj.addComponent<engine::WorldText>();
  pct.text = " 0 %";
  pct.fontSize = 2.6f;
  pct.color = Color(1.f);
  auto& wordObj = s.createObject("LoadingWord");
  wordObj.transform().setPosition({-16.f, -0.1f, -0.5f});
  auto& word = wordObj.addComponent<engine::WorldText>();
  word.text = "Loading the city...";
  word.fontSize = 1.4f;
  word.alignment = engine::Alignment::MiddleLeft;
  word.color = Color(0.9f, 0.9f, 0.95f, 1.f);
  fontController(s, art);
  auto& canvas = canvasObject(s, "LoadingCanvas");
  title(s, canvas, {0.f, -60.f}, 1.2f);
  auto& l = s.createObject("LoadingScene").addComponent<LoadingScene>();
  // The controller gets the scaled parent and not the Fill, whose own offset has to stay at 0.5
  // for the bar to grow from its left end.
  l.completion = &pct;
  l.completionBar = &bar;
}

void buildHubTemplate(engine::Scene& s, const StartupArt& art) {
  // Everything hangs under this one root, the recording overlay included, so that the template can
  // be handled as a single object.
  auto& hub = s.createObject("VantuTools");
  auto& social = s.createObject("Social", &hub.transform()).addComponent<VantuSocial>();
  social.googleDefaultAvatar = art.avatar;
  auto& notes = s.createObject("LocalNotification", &hub.transform()).addComponent<VantuLocalNotification>();
  auto& recObj = s.createObject("RecordGameplay", &hub.transform());
  auto& rec = recObj.addComponent<VantuRecGamePlay>();
  // The recording overlay: indicators and stop buttons, hidden while nothing records.
  auto& canvas = s.createObject("RecGamePlayCanvas", &recObj.transform());
  canvas.addComponent<engine::Canvas>().sortOrder = 50;
  canvas.addComponent<engine::LayoutRect>();
  // The face-cam and screen-only versions of a part share one place, so they would cover each
  // other if shown together. Indicator and stop button are 44 wide at x = 16 and 68, which leaves
  // 8 between them.
  auto part = [&](const char* name, Vec2 pos) -> engine::SceneObject& {
    auto& r = uiRect(s, canvas, name, at({0.f, 1.f}), pos, {44.f, 44.f});
    uiImage(r.object(), rgb(0xd62d2d));
    return r.object();
  };
  rec.recGamePlayCanvas = &canvas;
  rec.imageBlinkFaceCam = &part("ImageBlinkFaceCam", {16.f, -16.f});
  rec.imageBlinkScreenOnly = &part("ImageBlinkScreenOnly", {16.f, -16.f});
  rec.stopButtonFaceCam = &part("StopButtonFaceCam", {68.f, -16.f});
  rec.stopButtonScreenOnly = &part("StopButtonScreenOnly", {68.f, -16.f});
  auto& tools = hub.addComponent<VantuTools>();
  tools._Social = &social;
  tools._LocalNotification = &notes;
  tools._RecordGameplay = &rec;
}

// Do not confuse this with buildLoadingScene: this one is saved as "LoadingScene" and carries a
// VantuLoadingScene, while the other is saved as "Loading" and carries a component called
// LoadingScene.
void buildKitLoadingScene(engine::Scene& s, const StartupArt& art) {
  auto& c = s.createObject("Main Camera").addComponent<engine::Camera>();
  c.isMain = true;
  c.clearMode = engine::ClearMode::color;
  c.clearColor = rgb(0x0b0d18);
  auto& canvas = canvasObject(s, "LoadingCanvas");
  auto& poster = uiRect(s, canvas, "Poster", Anchor{{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}}, {0.f, 0.f}, {0.f, 0.f});
  uiImage(poster.object(), Color(0.55f, 0.55f, 0.6f, 1.f), engine::Sprite::whole(art.poster, "StartupPoster")).hitTest =
      false;
  auto& featured = uiRect(s, canvas, "FeaturedGame", kCentre, {0.f, 80.f}, {420.f, 236.f});
  auto& featuredImage = uiImage(featured.object(), Color(1.f), engine::Sprite::whole(art.poster, "StartupPoster"));
  auto& track = uiRect(s, canvas, "BarTrack", at({0.5f, 0.f}), {0.f, 90.f}, {640.f, 22.f});
  uiImage(track.object(), rgb(0x14121c));
  // Stretched over the track and 6 smaller each way, so a 3-unit border of the track stays
  // visible. As a Filled image the bar shows progress by its fill amount, and this rectangle keeps
  // its size.
  auto& fill = uiRect(s, track.object(), "Bar", Anchor{{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}}, {0.f, 0.f}, {-6.f, -6.f});
  auto& bar = uiImage(fill.object(), rgb(0xffa52a));
  bar.imageType = engine::ImageType::Filled;
  bar.fillMethod = engine::FillMethod::Horizontal;
  auto& pct = uiText(s, canvas, "Percentage", "0%", 26.f, engine::Alignment::MiddleCenter, kInkLight, at({0.5f, 0.f}),
                     {0.f, 124.f}, {200.f, 36.f}, true);
  auto& version = uiText(s, canvas, "Version", "", 14.f, engine::Alignment::LowerRight, kInkLight, at({1.f, 0.f}),
                         {-12.f, 10.f}, {300.f, 22.f}, true);
  auto& l = s.createObject("VantuLoadingScene").addComponent<VantuLoadingScene>();
  l.percentage = &pct;
  l.imageBar = &bar;
  l.featuredGame = &featuredImage;
  l.versionText = &version;
}

// The art is not needed here. The parameter stays because writeStartupContent passes the builders
// through one function pointer type.
void buildPermissionScene(engine::Scene& s, const StartupArt&) {
  auto& c = s.createObject("Main Camera").addComponent<engine::Camera>();
  c.isMain = true;
  c.clearMode = engine::ClearMode::color;
  c.clearColor = rgb(0x0b0d18);
  auto& canvas = canvasObject(s, "PermissionCanvas");
  auto panel = [&](const char* name, const char* text, Vec2 pos) -> engine::SceneObject& {
    auto& r = uiRect(s, canvas, name, kCentre, pos, {640.f, 90.f});
    uiImage(r.object(), kCard);
    uiLabel(s, r.object(), "Text", text, 18.f, engine::Alignment::MiddleCenter, kInkDark);
    return r.object();
  };
  auto& p = s.createObject("VantuAndroidPermissions").addComponent<VantuAndroidPermissions>();
  // Both dialogs take the same place, one for asking and one for the settings. The warning lies
  // 120 units lower, which leaves 30 between panels 90 high, so it can be read together with
  // either.
  p.askPermissionDialog = &panel("AskPermissionDialog", "The game needs storage access to read its data.", {0.f, 60.f});
  p.openSettingsDialog = &panel("OpenSettingsDialog", "Allow storage access in the settings.", {0.f, 60.f});
  p.warning = &panel("Warning", "Without it the game cannot start.", {0.f, -60.f});
}

bool writeStartupContent(const std::string& dataDir, std::string& error) {
  const std::string boldFontFile = STOPLINE_DISPLAY_FONT;
  namespace fs = std::filesystem;
  StartupArt art;
  try {
    art = makeStartupArt(boldFontFile);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  // The error code is not examined: a folder that could not be made shows up as the first file in
  // it that fails to write.
  std::error_code ec;
  fs::create_directories(fs::path(dataDir) / "textures", ec);
  fs::create_directories(fs::path(dataDir) / "scenes", ec);
  for (const auto& t : {art.poster, art.dark, art.displayFont, art.avatar})
    if (!t->savePng((fs::path(dataDir) / "textures" / (t->name() + ".png")).string())) {
      error = "cannot write texture " + t->name();
      return false;
    }
  // The name serves both as the scene's name and as its file name. An output file that failed to
  // open keeps its fail state, so the one test after flush() catches a failed open as well as a
  // failed write.
  auto write = [&](const char* name, void (*build)(engine::Scene&, const StartupArt&)) {
    engine::Scene scene(name);
    build(scene, art);
    const fs::path path = fs::path(dataDir) / "scenes" / (std::string(name) + ".json");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << engine::writeScene(scene).dump() << "\n";
    if (!out.flush()) {
      error = "cannot write " + path.string();
      return false;
    }
    return true;
  };
  // The chain stops at the first scene that fails, and write has already set error by then.
  if (!write("Splash", buildSplashScene) || !write("Loading", buildLoadingScene) ||
      !write("LoadingScene", buildKitLoadingScene) || !write("Permissions", buildPermissionScene))
    return false;
  // The hub's template: one root object, in the scene-file format.
  fs::create_directories(fs::path(dataDir) / "templates", ec);
  // Written apart from the scenes because it goes to another folder, after they have all
  // succeeded.
  engine::Scene hub("VantuTools");
  buildHubTemplate(hub, art);
  std::ofstream out(fs::path(dataDir) / "templates" / "VantuTools.json", std::ios::binary | std::ios::trunc);
  out << engine::writeScene(hub).dump() << "\n";
  if (!out.flush()) {
    error = "cannot write the hub template";
    return false;
  }
  return true;
}

}  // namespace content
