/*
 * Turns the layout's buildings and the border hills into static box colliders. The drawn hills are
 * built from the same blocks, so the faces that stop the bus match the ones on screen.
 */
#include "content/city_edge.hpp"

#include <string>

#include "engine/physics/collider.hpp"

namespace content {

std::vector<CityEdge::Block> CityEdge::blocks(const CityLayout& c) {
  const float x0 = MapFrame::minX() + kInset, z0 = MapFrame::minZ() + kInset, z1 = MapFrame::maxZ() - kInset;
  // With the default coast this is 1850 + 70 + 900 = 2820; no block closes the east side.
  const float east = c.coast.baseX + c.coast.amplitude + kSeaReach;
  const float xs = x0 - kDepth, width = east - xs;
  std::vector<Block> b;
  // Reaches kDepth past z0 and z1, overlapping the other two blocks so the corners leave no gap.
  b.push_back({{x0 - kDepth * 0.5f, 0.f, (z0 + z1) * 0.5f}, {kDepth * 0.5f, (z1 - z0) * 0.5f + kDepth}, kHeight});
  b.push_back({{xs + width * 0.5f, 0.f, z0 - kDepth * 0.5f}, {width * 0.5f, kDepth * 0.5f}, kHeight});
  b.push_back({{xs + width * 0.5f, 0.f, z1 + kDepth * 0.5f}, {width * 0.5f, kDepth * 0.5f}, kHeight});
  return b;
}

void solidCity(engine::Scene& s, const CityLayout& c) {
  // Still colliders without bodies: the physics looks at them only when something comes near.
  engine::SceneObject& houses = s.createObject("Buildings");
  for (size_t i = 0; i < c.buildings.size(); ++i) {
    const Building& b = c.buildings[i];
    engine::SceneObject& o = s.createObject("Building_" + std::to_string(i), &houses.transform());
    o.transform().setPositionAndRotation({b.centre.x, 0.f, b.centre.y}, engine::quatFromEuler({0.f, b.yaw, 0.f}));
    auto& box = o.addComponent<engine::BoxCollider>();
    box.size = {2.f * b.half.x, b.height, 2.f * b.half.y};
    // The object sits at ground level, so the box is raised by half its height.
    box.center = {0.f, b.height * 0.5f, 0.f};
  }
  engine::SceneObject& edge = s.createObject("CityEdge");
  int k = 0;
  for (const CityEdge::Block& b : CityEdge::blocks(c)) {
    engine::SceneObject& o = s.createObject("Hills_" + std::to_string(k++), &edge.transform());
    o.transform().setPosition(b.base);
    auto& box = o.addComponent<engine::BoxCollider>();
    // Down into the water too, so nothing slips under the hills where they cross the sea.
    box.size = {2.f * b.half.x, b.height + 40.f, 2.f * b.half.y};
    // For a height of 30 the box is 70 tall, centred at -5, and spans -40 to 30, keeping the crest
    // in place.
    box.center = {0.f, (b.height - 40.f) * 0.5f, 0.f};
  }
}

}  // namespace content
