#pragma once
namespace engine {
class Registry;
}

// Mission-run and passenger component types, with their fields and operations.
void registerPlayComponents(engine::Registry& r);
