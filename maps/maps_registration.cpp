/*
 * Binds the names used in scene files to the map components' members and methods, and connects
 * route changes to the minimap painter. Members that the components compute for themselves are
 * left out.
 */
#include "maps/maps_registration.hpp"

#include "engine/registry.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/widgets/image.hpp"
#include "maps/draw_mini_map_texture.hpp"
#include "maps/draw_poly.hpp"
#include "maps/vantu_minimap.hpp"
#include "maps/vantu_pause.hpp"
#include "road/path_finder.hpp"

void registerMapsComponents(engine::Registry& r) {
  // PathFinder reaches the painter through this function pointer alone. The target is static and
  // looks up the current painter on each call, so it may be set before a painter exists.
  PathFinder::routeRepaint = &DrawMiniMapTexture::UpdateMinimap;
  r.type<DrawMiniMapTexture>("DrawMiniMapTexture")
      .field("sourceImage", &DrawMiniMapTexture::sourceImage)
      .field("stopIcon", &DrawMiniMapTexture::stopIcon)
      .field("stopDoneIcon", &DrawMiniMapTexture::stopDoneIcon)
      .field("destinyImage", &DrawMiniMapTexture::destinyImage)
      .field("lineRenderer", &DrawMiniMapTexture::lineRenderer)
      .op("DrawWaypoints", &DrawMiniMapTexture::DrawWaypoints);
  r.type<DrawPoly>("DrawPoly").field("texture", &DrawPoly::texture).field("destinyImage", &DrawPoly::destinyImage);
  r.type<VantuMinimap>("VantuMinimap")
      .field("map", &VantuMinimap::map)
      .field("arrow", &VantuMinimap::arrow)
      .field("terrainSize", &VantuMinimap::terrainSize)
      .field("sum", &VantuMinimap::sum)
      .field("mapScale", &VantuMinimap::mapScale)
      .op("MapUpdate", &VantuMinimap::MapUpdate);
  r.type<MiniMapCopyRect>("MiniMapCopyRect")
      .field("imageSource", &MiniMapCopyRect::imageSource)
      .field("imageDestiny", &MiniMapCopyRect::imageDestiny);
  // terrainSize and sum are not offered here, unlike in VantuMinimap: VantuPause::ConvertToMinimap
  // assigns both on every call, so a value from a scene would be overwritten.
  r.type<VantuPause>("VantuPause")
      .field("pauseMapImage", &VantuPause::pauseMapImage)
      .field("miniMapImage", &VantuPause::miniMapImage)
      .field("arrow", &VantuPause::arrow)
      .field("pausePanel", &VantuPause::pausePanel)
      .op("PauseGame", &VantuPause::PauseGame)
      .op("ResumeGame", &VantuPause::ResumeGame)
      .op("QuitToMainMenu", &VantuPause::QuitToMainMenu)
      .op("MapUpdate", &VantuPause::MapUpdate);
}
