#pragma once
namespace engine {
class Registry;
}

// Map component types and their fields, for scene files.
void registerMapsComponents(engine::Registry& r);
