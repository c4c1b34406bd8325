#pragma once
namespace engine {
class Registry;
}
// Every component of the service kit.
void registerKitComponents(engine::Registry& r);
