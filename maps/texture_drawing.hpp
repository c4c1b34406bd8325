#pragma once
// Drawing helpers for CPU textures, used by the map painters.
#include "engine/render/texture.hpp"

// Outline (one pixel wide, not filled) of a circle of `radius` pixels centred on
// pixel (cx, cy), by the midpoint walk. Pixels outside the texture are skipped.
// A radius of 0 sets the centre pixel; a negative radius draws nothing.
void drawCircleOutline(engine::Texture& texture, int cx, int cy, int radius, engine::Rgba8 color);
