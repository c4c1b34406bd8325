/*
 * Checks that DrawPoly paints a red ring of radius 10 around (256, 768) on a copy of its picture
 * and leaves the source as it was.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "maps/draw_poly.hpp"

TEST(DrawPoly, CopiesThePictureAndDrawsTheRedRingAtStart) {
  engine::Engine::get().reset();
  engine::Engine::get().scenes().setActive(std::make_unique<engine::Scene>("maps"));
  auto& o = engine::Engine::get().activeScene()->createObject("Poly");
  auto& poly = o.addComponent<DrawPoly>();
  const engine::Rgba8 grey{90, 90, 90, 255}, red{255, 0, 0, 255};
  // The picture has to be in place before the first frame, which is when the copy is made and
  // drawn on.
  poly.texture = std::make_shared<engine::Texture>(1024, 1024, grey);
  engine::Engine::get().frame(1.0 / 60.0);

  ASSERT_TRUE(poly.drawn);
  ASSERT_NE(poly.drawn, poly.texture);
  EXPECT_EQ(poly.texture->pixel(266, 768), grey);  // the source is left alone
  int ring = 0;
  for (int y = 740; y < 800; ++y)
    for (int x = 230; x < 290; ++x) {
      const float d = std::hypot(float(x - 256), float(y - 768));
      const engine::Rgba8 p = poly.drawn->pixel(x, y);
      if (p == red) {
        ++ring;
        EXPECT_NEAR(d, 10.f, 0.6f);
      } else {
        EXPECT_EQ(p, grey);
      }
    }
  // Without this count a picture with no ring would pass the loop, since every pixel would simply
  // be grey.
  EXPECT_GT(ring, 40);
  EXPECT_EQ(poly.drawn->pixel(266, 768), red);
  EXPECT_EQ(poly.drawn->pixel(256, 768), grey);
  EXPECT_GT(poly.drawn->version(), 0u);
  engine::Engine::get().reset();
}
