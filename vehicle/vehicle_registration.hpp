#pragma once
namespace engine {
class Registry;
}
namespace vehicle {
// The vehicle layer's component types, their fields and operations.
void registerVehicleComponents(engine::Registry& r);
}  // namespace vehicle
