#pragma once
namespace engine {
class Registry;
}

// Doors, HUD relays, keyboard, horn, back key, driver input, telemetry and the
// HUD binding, with their fields and operations.
void registerBusComponents(engine::Registry& r);
