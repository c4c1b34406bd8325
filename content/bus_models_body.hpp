#pragma once
// The low-poly shell of one bus section, gathered per surface.
#include <vector>

#include "content/city_mesh.hpp"
#include "content/bus_models.hpp"

namespace content {

enum class FrontStyle { flat, bonnet, slope, closed };

struct ShellSpec {
  float z0 = 0.f, z1 = 0.f;  // rear and front faces
  float width = 2.55f, height = 3.1f, floorY = 0.35f;
  float clearance = 0.35f;   // body bottom above the ground
  float belt = 1.2f;         // top of the lower body, foot of the windows
  float deckY = 0.f;         // > 0: a second window band above this height
  FrontStyle front = FrontStyle::flat;
  bool rearClosed = true;    // false: the rear face opens onto the bellows (drawn dark)
  std::vector<float> doorZ;  // doors on the right side
  float doorWidth = 1.0f;
  BusShape shape = BusShape::urban;
  int seatRows = 0;
};

struct ShellParts {
  GeometryBuilder body, accent, roof, glass, trim, seats, sign;
  std::vector<engine::Vec3> seatPlaces;  // on the floor where each seated figure goes, front to back
};

ShellSpec shellOf(const BusLook& look);
ShellParts buildShell(const ShellSpec& s);

}  // namespace content
