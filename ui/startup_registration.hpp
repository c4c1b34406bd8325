#pragma once
namespace engine {
class Registry;
}
// Splash, loading screen, screen fade and bitmap-font text.
void registerStartupComponents(engine::Registry& r);
