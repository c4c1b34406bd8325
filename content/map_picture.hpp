#pragma once
// The city map picture and the two stop icons of the route minimap, drawn from
// the layout through the minimap's own world-to-pixel mapping.
#include "content/city_layout.hpp"
#include "engine/render/texture.hpp"

namespace content {

// Colours of the picture; roads light on a darker ground, the sea blue.
struct MapPalette {
  engine::Rgba8 ground{44, 52, 60, 255};
  engine::Rgba8 park{52, 82, 48, 255};
  engine::Rgba8 building{62, 68, 80, 255};
  engine::Rgba8 garage{96, 100, 110, 255};
  engine::Rgba8 sea{47, 111, 159, 255};
  engine::Rgba8 shore{126, 176, 204, 255};
  engine::Rgba8 quay{150, 150, 142, 255};
  engine::Rgba8 street{200, 203, 196, 255};
  engine::Rgba8 avenue{232, 234, 226, 255};
};

// 1024 × 1024, pixel (0, 0) at the lower left, x along world x, y along world z.
engine::Texture drawCityMap(const CityLayout& c, const MapPalette& p = {});
// 16 × 16, fully opaque: the minimap stamps icons by replacing pixels, so a
// transparent pixel would punch a hole in the map.
engine::Texture drawStopIcon();      // pending: a ring with a dot
engine::Texture drawStopDoneIcon();  // served: a tick on a square badge

}  // namespace content
