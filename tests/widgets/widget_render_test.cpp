// Widgets drawn by the GL renderer, offscreen.
#include "engine/widgets/canvas.hpp"
#include "engine/widgets/font.hpp"
#include "engine/widgets/image.hpp"
#include "engine/widgets/text.hpp"
#include "engine/widgets/widget_system.hpp"
#include "engine/widgets/world_text.hpp"
#include "tests/render/gl_fixture.hpp"

using namespace engine;

TEST_F(GlFixture, ImageAndTextWidgetsPutTheirColoursOnScreen) {
  addCamera({0, 0, -5}, {0, 0, 1, 1});
  WidgetSystem widgets;
  widgets.setScreenSize({float(kW), float(kH)});
  std::string err;
  auto font = Font::load(std::string(STOPLINE_DATA_DIR) + "/fonts/DejaVuSans.ttf", &err);
  ASSERT_TRUE(font) << err;
  widgets.setFont(font);

  auto& root = scene->createObject("Canvas");
  root.addComponent<Canvas>().scaleWithScreen = false;  // one unit per pixel
  auto place = [&](const char* name, Vec2 anchor, Vec2 size) -> SceneObject& {
    auto& o = scene->createObject(name, &root.transform());
    auto& r = o.addComponent<LayoutRect>();
    r.anchorMin = r.anchorMax = r.pivot = anchor;
    r.size = size;
    return o;
  };
  // A red square in the lower-left corner.
  place("Red", {0, 0}, {40, 40}).addComponent<Image>().color = Color(1, 0, 0, 1);
  // A large white "I" in the upper-right corner: a bar with blue on both sides.
  auto& t = place("Label", {1, 1}, {60, 80}).addComponent<Text>();
  t.text = "I";
  t.fontSize = 70;
  t.alignment = Alignment::MiddleCenter;

  widgets.build(*scene);
  auto shot = frame(&widgets.drawList());
  ASSERT_TRUE(shot);
  EXPECT_TRUE(near(at(*shot, 20, kH - 20), Rgba8{255, 0, 0, 255}));  // inside the image
  EXPECT_TRUE(near(at(*shot, 60, kH - 20), Rgba8{0, 0, 255, 255}));  // beside it: the camera's clear colour
  // Across the middle row of the label: blue, then the white stem, then blue again.
  const int y = 40;
  int whiteRun = 0, firstWhite = -1, lastWhite = -1;
  for (int x = kW - 60; x < kW; ++x) {
    if (near(at(*shot, x, y), Rgba8{255, 255, 255, 255}, 20)) {
      ++whiteRun;
      if (firstWhite < 0) firstWhite = x;
      lastWhite = x;
    }
  }
  EXPECT_GE(whiteRun, 4);  // the stem is several pixels wide at this size
  EXPECT_LE(whiteRun, 20);
  EXPECT_NEAR((firstWhite + lastWhite) * 0.5, kW - 30, 4);  // centred in its box
  EXPECT_TRUE(near(at(*shot, kW - 55, y), Rgba8{0, 0, 255, 255}));
  EXPECT_TRUE(near(at(*shot, kW - 5, y), Rgba8{0, 0, 255, 255}));
}

TEST_F(GlFixture, WorldTextStandsInTheSceneFacingTheCameraAndDepthTested) {
  addCamera({0, 0, -5}, {0, 0, 1, 1});
  std::string err;
  auto font = Font::load(std::string(STOPLINE_DATA_DIR) + "/fonts/DejaVuSans.ttf", &err);
  ASSERT_TRUE(font) << err;
  // A full block hung from the origin to the upper right: it must show up and to the
  // right of the picture's centre, or the text is mirrored or turned away.
  auto& o = scene->createObject("Label");
  auto& text = o.addComponent<WorldText>();
  text.setFont(font);
  text.text = "\u2588";
  text.fontSize = 2.f;
  text.color = Color(1, 0, 0, 1);
  text.alignment = Alignment::LowerLeft;
  text.refresh();
  // A green box nearer the camera hides the block's upper-right part; a white one
  // behind it is hidden by the block but shows beside it.
  addBox({1.3f, 1.3f, -1.f}, flat(Color(0, 1, 0, 1)), {0.5f, 0.5f, 0.5f});
  addBox({0.5f, 0.5f, 1.f}, flat(Color(1, 1, 1, 1)), {4.f, 0.3f, 0.3f});

  auto shot = frame();
  ASSERT_TRUE(shot);
  // 60° vertical view at 5 units: 120 pixels cover 5.77 units, about 20.8 pixels a unit.
  auto px = [](float x, float y, float z) {
    const float k = 60.f / (std::tan(glm::radians(30.f)) * (z + 5.f));
    return Vec2(80.f + x * k, 60.f - y * k);
  };
  auto colour = [&](Vec2 p) { return at(*shot, int(p.x), int(p.y)); };
  EXPECT_TRUE(near(colour(px(0.4f, 1.0f, 0)), Rgba8{255, 0, 0, 255}));     // the block
  EXPECT_TRUE(near(colour(px(0.5f, 0.5f, 0)), Rgba8{255, 0, 0, 255}));     // over the white bar
  EXPECT_TRUE(near(colour(px(1.3f, 1.3f, -1.f)), Rgba8{0, 255, 0, 255}));  // the nearer box wins
  EXPECT_TRUE(near(colour(px(-1.2f, 0.5f, 1.f)), Rgba8{255, 255, 255, 255}));  // the bar left of it
  EXPECT_TRUE(near(colour(px(-0.5f, -0.5f, 0)), Rgba8{0, 0, 255, 255}));   // nothing lower left
  EXPECT_TRUE(near(colour(px(0.5f, -0.6f, 0)), Rgba8{0, 0, 255, 255}));

  // New text reaches the GPU: moved to the lower left, the block leaves the upper right.
  text.alignment = Alignment::UpperRight;
  ASSERT_TRUE(text.refresh());
  shot = frame();
  ASSERT_TRUE(shot);
  EXPECT_TRUE(near(colour(px(-0.5f, -0.5f, 0)), Rgba8{255, 0, 0, 255}));
  EXPECT_TRUE(near(colour(px(0.4f, 1.0f, 0)), Rgba8{0, 0, 255, 255}));
}
