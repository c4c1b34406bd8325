#pragma once
// The object layers the game names, and which of them meet in the physics.
namespace engine {
class LayerTable;
}

namespace game_layers {
// The AI cars, and the road graph's waypoints: a waypoint's volume counts only
// the bus, so cars never cross them in the physics at all.
constexpr int kTraffic = 9;
constexpr int kWaypoints = 10;
// The volumes of a bus's boarding path reach under the road to catch passengers
// at the kerb; they are for the passengers, never for the land.
constexpr int kBoarding = 11;
constexpr int kGround = 12;
}  // namespace game_layers

void defineGameLayers(engine::LayerTable& layers);
