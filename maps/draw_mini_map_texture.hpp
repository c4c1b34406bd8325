#pragma once
// The route minimap: the current route painted in magenta onto a copy of the city
// map picture, with an icon at every stop of the mission (another icon once
// served), and the same route laid out as a 3D line. Repainted whole on request.
#include <memory>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/render/texture.hpp"

namespace engine {
class LineRenderer;
class RawImage;
class SceneObject;
}  // namespace engine
class Waypoint;

class DrawMiniMapTexture : public engine::Component {
 public:
  static constexpr int kMapSize = 1024;   // texture side in pixels
  static constexpr int kIconSize = 16;    // stop icons are kIconSize × kIconSize
  static constexpr float kLineLift = 0.5f;  // the 3D line runs this far above the waypoints

  // Set with the scene.
  std::shared_ptr<engine::Texture> sourceImage;   // the clean city map, 1024 × 1024
  std::shared_ptr<engine::Texture> stopIcon;      // a stop still to serve, 16 × 16
  std::shared_ptr<engine::Texture> stopDoneIcon;  // a served stop, 16 × 16
  engine::Ref<engine::RawImage> destinyImage;     // shows the painted map
  engine::Ref<engine::LineRenderer> lineRenderer; // the 3D route line

  // Working state.
  std::shared_ptr<engine::Texture> texture;  // the painted map, made at start
  std::vector<engine::Rgba8> minimapPixels;
  std::vector<engine::Rgba8> stopIconPixels;
  std::vector<engine::Rgba8> stopDoneIconPixels;
  engine::Vec2 terrainSize{0.f};
  std::vector<engine::Rgba8> roadBlock;  // the 2 × 2 brush of the route line
  bool drawOnStart = false;              // a paint was asked for before start
  engine::Ref<Waypoint> start;
  engine::Ref<Waypoint> end;
  engine::Vec2 startInside{0.f};
  engine::Vec2 endInside{0.f};  // after a pass: map position of the route's last point
  std::vector<engine::Vec2> listStop;
  std::vector<engine::Vec2> listDone;

  static engine::Ref<DrawMiniMapTexture> instance;

  void onCreate() override;
  void onStart() override;

  // Repaints the painter of the scene (or remembers the request until it starts).
  static void UpdateMinimap();
  // One full paint pass from the clean map.
  void DrawWaypoints();
  // World point to map pixels (not yet truncated): x from world x, y from world z.
  engine::Vec2 ConvertToMinimap(const engine::Vec3& point) const;
  // Integer line from (x0, y0) towards (x1, y1), stopping one pixel short; `col`
  // colours the first pixel, the 2 × 2 brush the rest.
  void DrawLine(int x0, int y0, int x1, int y1, const engine::Color& col);
  void DrawStation(int posX, int posY);
  void DrawStationDone(int posX, int posY);
  // Vertex `index` of the 3D line at `end`, raised by kLineLift (`start` unused).
  void DrawLineRenderer(int index, const Waypoint* start, const Waypoint* end);

 private:
  void stampRoadBlock(int x, int y);
  // What has been drawn over the clean map since the last pass: the next pass
  // puts back only those pixels instead of the whole picture.
  struct Painted {
    int x, y, w, h;
  };
  void painted(int x, int y, int w, int h) { painted_.push_back({x, y, w, h}); }
  void restoreCleanMap();
  std::vector<Painted> painted_;
  const engine::Texture* paintedOn_ = nullptr;
  uint64_t paintedVersion_ = 0;  // the texture's version when the last pass ended
  bool paintedKnown_ = false;
  void drawRouteLine(int x0, int y0, int x1, int y1, engine::Rgba8 col);
  engine::LineRenderer* routeLine();
  // What the scene's route line looked like, to make it again if it is destroyed.
  struct LineLook {
    bool known = false;
    float width = 1.f;
    engine::Color color{1.f};
    std::string name = "RouteLine";
    std::string tag = "LineRenderer";
    int layer = 0;
  } lineLook_;
};
