#pragma once

namespace engine {
class Registry;

// Rendering's component types (cameras, mesh and line renderers, lights) and
// asset kinds ("texture", "mesh", "material"), so scene files can name them.
void registerRenderComponents(Registry& r);
}  // namespace engine
