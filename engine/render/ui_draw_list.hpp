#pragma once
// Screen-space triangles that widgets and the GUI pass produce and the renderer draws
// after the cameras, in order.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.hpp"
#include "engine/render/texture.hpp"

namespace engine {

struct UiVertex {
  Vec2 position;  // framebuffer pixels, origin at the top-left corner, y down
  Vec2 uv;        // texture coordinates, (0, 0) bottom-left of the texture
  Rgba8 color;    // multiplies the texture (white texture when none)
};

struct UiClip {
  float x = 0, y = 0, w = -1, h = -1;  // pixels, top-left origin; w < 0: no clipping
  bool active() const { return w >= 0 && h >= 0; }
};

struct UiDrawCommand {
  std::shared_ptr<Texture> texture;  // null: plain colour
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  UiClip clip;
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiDrawCommand> commands;

  void clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
  // Appends a quad (corners in order top-left, top-right, bottom-right, bottom-left);
  // joins the previous command when texture and clip match.
  void addQuad(const Vec2 corners[4], const Vec2 uvs[4], Rgba8 color,
               const std::shared_ptr<Texture>& texture, const UiClip& clip = {}) {
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    for (int i = 0; i < 4; ++i) vertices.push_back({corners[i], uvs[i], color});
    const bool join = !commands.empty() && commands.back().texture == texture &&
                      commands.back().clip.x == clip.x && commands.back().clip.y == clip.y &&
                      commands.back().clip.w == clip.w && commands.back().clip.h == clip.h;
    if (!join) commands.push_back({texture, static_cast<uint32_t>(indices.size()), 0, clip});
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + k);
    commands.back().indexCount += 6;
  }
};

}  // namespace engine
