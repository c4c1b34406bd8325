#pragma once
namespace engine {
class Registry;
}

// Menu component types, their fields and operations, for scene files.
void registerUiComponents(engine::Registry& r);
