#pragma once
namespace engine {
class Registry;
}

// Road component types, their fields and enumerations, for scene files.
void registerRoadComponents(engine::Registry& r);
