/*
 * Paints on a private copy, so the picture set with the scene keeps its pixels; without one, the
 * circle is still drawn on the new texture.
 */
#include "maps/draw_poly.hpp"

#include "engine/render/texture.hpp"
#include "engine/widgets/image.hpp"
#include "maps/texture_drawing.hpp"

void DrawPoly::onStart() {
  drawn = std::make_shared<engine::Texture>(kSize, kSize);
  // Outside a smaller picture the copy stays transparent.
  if (texture) drawn->setPixels(0, 0, kSize, kSize, texture->pixels(0, 0, kSize, kSize));
  drawCircleOutline(*drawn, kCircleX, kCircleY, kCircleRadius, engine::Rgba8{255, 0, 0, 255});
  drawn->apply();
  if (auto* img = destinyImage.get()) img->texture = drawn;
}
