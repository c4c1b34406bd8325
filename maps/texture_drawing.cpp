/*
 * Plots a circle outline with integer steps and a running error term in place of square roots.
 */
#include "maps/texture_drawing.hpp"

void drawCircleOutline(engine::Texture& texture, int cx, int cy, int radius, engine::Rgba8 color) {
  if (radius < 0) return;
  // One octant is walked and mirrored into the other seven.
  int x = radius, y = 0;
  int err = 1 - radius;
  while (x >= y) {
    const int px[8] = {x, y, -y, -x, -x, -y, y, x};
    const int py[8] = {y, x, x, y, -y, -x, -x, -y};
    for (int i = 0; i < 8; ++i) texture.setPixel(cx + px[i], cy + py[i], color);
    ++y;
    // With radius 10, err runs -9, -6, -1, 6, so x first drops to 9 at y = 4.
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}
