#pragma once
// Surface look shared by mesh renderers: colour, texture, emission, transparency.
#include <map>
#include <memory>
#include <string>

#include "engine/math.hpp"

namespace engine {

class Texture;

class Material {
 public:
  static constexpr const char* kAssetKind = "material";
  static constexpr const char* kMainColor = "_Color";

  std::string name;
  Color color{1.f};                  // base colour; multiplies the texture
  std::shared_ptr<Texture> texture;  // null: plain colour
  Vec2 textureScale{1.f}, textureOffset{0.f};
  Color emission{0.f, 0.f, 0.f, 1.f};  // added after lighting (lit lamps)
  bool transparent = false;            // alpha-blended, drawn after opaque things, far to near
  bool unlit = false;                  // colour as it stands, no sun or shade

  // Named colours; "_Color" is the base colour, other names are kept for shaders and scripts.
  void setColor(const std::string& property, const Color& c);
  Color getColor(const std::string& property) const;
  bool hasColor(const std::string& property) const;

  // A copy to change without touching the shared one.
  std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }

 private:
  std::map<std::string, Color> colors_;
};

}  // namespace engine
