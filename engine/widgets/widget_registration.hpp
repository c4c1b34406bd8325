#pragma once

namespace engine {
class Registry;

// Widget component types with their fields, their enumerations and the "sprite"
// asset kind, so scene files can author menus, HUDs and panels.
void registerWidgetComponents(Registry& r);
}  // namespace engine
