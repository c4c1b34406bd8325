#pragma once
namespace engine {
class Registry;
}

// Mission component types, their fields and enumerations, for scene files.
void registerMissionComponents(engine::Registry& r);
