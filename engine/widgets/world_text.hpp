#pragma once
// Text standing in the world: a mesh of glyph quads cut from the font's atlas,
// drawn by the renderer like any other mesh (alpha-blended, depth-tested, unlit).
// The text lies in the object's XY plane, +X to the right and +Y up, and reads
// from a camera that looks along the object's forward (+Z), as the quad primitive.
#include <memory>
#include <string>

#include "engine/render/mesh_renderer.hpp"
#include "engine/widgets/layout_rect.hpp"

namespace engine {

class Font;

class WorldText : public MeshRenderer {
 public:
  std::string text;
  float fontSize = 1.f;  // world units from the font's ascent to its descent
  Color color{1.f};
  // Which point of the text block sits at the object's origin; lines are
  // aligned within the block the same way.
  Alignment alignment = Alignment::MiddleCenter;
  float lineSpacing = 1.f;
  int resolution = 64;  // glyph raster size in pixels (8 … 256)

  WorldText();
  void setText(const std::string& s) { text = s; }
  // Uses this face instead of the UI font of the widget system.
  void setFont(std::shared_ptr<Font> f) { font_ = std::move(f); }
  Font* font() const;

  // Brings mesh and material up to date with the fields; the mesh is rebuilt only
  // when the text, its settings, the font or the font's atlas changed. True when rebuilt.
  bool refresh();

  void onStart() override { refresh(); }
  void onLateFrame() override { refresh(); }

 private:
  struct Built {
    std::string text;
    float fontSize = 0.f, lineSpacing = 0.f;
    Alignment alignment = Alignment::MiddleCenter;
    int resolution = 0;
    const Font* font = nullptr;
    uint64_t generation = 0;
    bool operator==(const Built&) const = default;
  };
  Built settings(const Font* f) const;
  void rebuild(Font& f);

  std::shared_ptr<Font> font_;
  std::shared_ptr<Material> material_;
  Built built_;
  bool hasBuilt_ = false;
};

}  // namespace engine
