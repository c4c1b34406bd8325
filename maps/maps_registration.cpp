/*
 * Binds text names to the map components, their members and one callable method, so renaming a
 * string here breaks scene files that use it.
 */
#include "maps/maps_registration.hpp"

#include "engine/registry.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/widgets/image.hpp"
#include "maps/draw_mini_map_texture.hpp"
#include "maps/draw_poly.hpp"

void registerMapsComponents(engine::Registry& r) {
  // Working state such as `texture` and `minimapPixels` is left out, because it is made at run
  // time.
  r.type<DrawMiniMapTexture>("DrawMiniMapTexture")
      .field("sourceImage", &DrawMiniMapTexture::sourceImage)
      .field("stopIcon", &DrawMiniMapTexture::stopIcon)
      .field("stopDoneIcon", &DrawMiniMapTexture::stopDoneIcon)
      .field("destinyImage", &DrawMiniMapTexture::destinyImage)
      .field("lineRenderer", &DrawMiniMapTexture::lineRenderer)
      .op("DrawWaypoints", &DrawMiniMapTexture::DrawWaypoints);
  r.type<DrawPoly>("DrawPoly").field("texture", &DrawPoly::texture).field("destinyImage", &DrawPoly::destinyImage);
}
