/*
 * Turns a bus description into low-poly geometry, sorted into one builder per surface. shellOf
 * derives a ShellSpec from a BusLook, and buildShell runs four passes over such a spec, appending
 * walls, accent bands, ends with roof, and interior to the same ShellParts. The passes share
 * nothing but that output; their pieces meet because they use the same helpers for door gaps,
 * ceiling height and the position of the front wall. +x is the right side, where the doors are,
 * and +z is the front.
 */
#include "content/bus_models_body.hpp"

#include <algorithm>
#include <cmath>

#include "content/game_scene_kit.hpp"

namespace content {
namespace {

using engine::Vec3;

constexpr float kWall = 0.08f;  // shell thickness

struct Span {
  float a, b;
};

// [z0, z1] without the door openings.
std::vector<Span> wallSpans(const ShellSpec& s, bool right) {
  // Starts with the full length and cuts the doors out one at a time, so the spans stay ordered
  // from rear to front whatever the order of doorZ. With z0 = -5.7, z1 = 5.5 and a 0.95 m door at
  // 3.45, the result is {-5.7, 2.975} and {3.925, 5.5}.
  std::vector<Span> out{{s.z0, s.z1}};
  if (!right) return out;
  for (float d : s.doorZ) {
    std::vector<Span> next;
    const float a = d - s.doorWidth * 0.5f, b = d + s.doorWidth * 0.5f;
    for (Span sp : out) {
      // A door that merely touches a span leaves it whole. The strict tests below keep zero-length
      // pieces out when a door reaches past an end.
      if (b <= sp.a || a >= sp.b) {
        next.push_back(sp);
        continue;
      }
      if (a > sp.a) next.push_back({sp.a, a});
      if (b < sp.b) next.push_back({b, sp.b});
    }
    out = next;
  }
  return out;
}

float roofY(const ShellSpec& s) { return s.height - 0.32f; }
// A bonnet or slope takes the last 1.6 or 1.0 m before z1, so the cabin ends earlier there: with
// z1 = 5.5 a bonnet puts this wall at 3.9.
float frontWallZ(const ShellSpec& s) {
  if (s.front == FrontStyle::bonnet) return s.z1 - 1.6f;
  if (s.front == FrontStyle::slope) return s.z1 - 1.0f;
  return s.z1;
}

void sideWalls(const ShellSpec& s, ShellParts& p) {
  const float ry = roofY(s), hw = s.width * 0.5f;
  const float zf = frontWallZ(s);
  for (int side : {-1, 1}) {
    const float xo = hw * float(side), xi = (hw - kWall) * float(side);
    const float lo = std::min(xo, xi), hi = std::max(xo, xi);
    for (Span sp : wallSpans(s, side > 0)) {
      // Ends 2 cm short of the front wall's face. A span lying ahead of a bonnet's wall, such as
      // {3.925, 5.5} with the wall at 3.9, gets b = 3.88 and is dropped by the next test.
      const float b = std::min(sp.b, zf - 0.02f);
      if (b <= sp.a) continue;
      solidBox(p.body, {lo, s.clearance, sp.a}, {hi, s.belt, b});
      // deckY splits the side above the belt in three: at 2.35 the lower glass ends at 2.15, a
      // body strip runs to 2.6, and the upper glass goes on to the roof.
      if (s.deckY > 0.f) {
        solidBox(p.glass, {lo, s.belt, sp.a}, {hi, s.deckY - 0.2f, b});
        solidBox(p.body, {lo, s.deckY - 0.2f, sp.a}, {hi, s.deckY + 0.25f, b});
        solidBox(p.glass, {lo, s.deckY + 0.25f, sp.a}, {hi, ry, b});
      } else {
        solidBox(p.glass, {lo, s.belt, sp.a}, {hi, ry, b});
      }
      // Window pillars, just outside the glass.
      const float px0 = side > 0 ? hw : -hw - 0.015f, px1 = side > 0 ? hw + 0.015f : -hw;
      // At least one interval, so the division below is valid and both ends get a pillar. A 4 m
      // span gives n = 2 and pillars at 0, 2 and 4 m.
      const int n = std::max(1, int((b - sp.a) / 1.6f));
      for (int i = 0; i <= n; ++i) {
        const float z = sp.a + (b - sp.a) * float(i) / float(n);
        // Centred pillars would stick out 7 cm at the ends of the span, into a door opening for
        // instance; the clamp shifts the end ones inwards until they are flush.
        const float z0 = std::clamp(z - 0.07f, sp.a, b - 0.14f);
        solidBox(p.body, {px0, s.belt, z0}, {px1, ry, z0 + 0.14f});
      }
    }
    // Above each door on the right: the header.
    if (side > 0)
      for (float d : s.doorZ) {
        // Doors are 2 m high unless the roof is too low, and the header keeps at least 12 cm. A
        // floor at 0.35 under a roof at 2.83 gives 2.35; a floor at 0.95 under 2.78 gives 2.66.
        const float top = std::min(s.floorY + 2.0f, ry - 0.12f);
        solidBox(p.body, {lo, top, d - s.doorWidth * 0.5f}, {hi, ry, d + s.doorWidth * 0.5f});
      }
  }
}

void accents(const ShellSpec& s, ShellParts& p) {
  const float hw = s.width * 0.5f, zf = frontWallZ(s);
  // Bands per shape: (bottom, top) heights.
  std::vector<Span> bands;
  switch (s.shape) {
    case BusShape::coach:
    case BusShape::doubleDeck: bands = {{s.belt - 0.42f, s.belt - 0.14f}, {s.clearance + 0.05f, s.clearance + 0.2f}}; break;
    case BusShape::school:
    case BusShape::mini: bands = {{s.belt - 0.12f, s.belt - 0.02f}, {s.clearance + 0.35f, s.clearance + 0.45f}}; break;
    default: bands = {{s.clearance, s.clearance + 0.32f}, {s.belt - 0.1f, s.belt}}; break;
  }
  for (Span band : bands) {
    for (int side : {-1, 1}) {
      const float x0 = side > 0 ? hw : -hw - 0.012f, x1 = side > 0 ? hw + 0.012f : -hw;
      // Using the same spans as the walls breaks the bands at the doors, so no stripe hangs across
      // an opening.
      for (Span sp : wallSpans(s, side > 0)) {
        const float b = std::min(sp.b, zf - 0.02f);
        if (b > sp.a) solidBox(p.accent, {x0, band.a, sp.a}, {x1, band.b, b});
      }
    }
    // Bands cross the front just for the flat style, where the wall stands at z1; the other noses
    // have no full-width face there.
    if (s.front == FrontStyle::flat) solidBox(p.accent, {-hw, band.a, s.z1}, {hw, band.b, s.z1 + 0.012f});
    if (s.rearClosed) solidBox(p.accent, {-hw, band.a, s.z0 - 0.012f}, {hw, band.b, s.z0});
  }
}

void ends(const ShellSpec& s, ShellParts& p) {
  const float hw = s.width * 0.5f, ry = roofY(s), zf = frontWallZ(s);
  // City buses get a windscreen that starts at 1.0, below their side windows; the other shapes
  // line it up with the belt.
  const float dash = s.shape == BusShape::urban || s.shape == BusShape::articulated ? 1.0f : s.belt;
  switch (s.front) {
    case FrontStyle::flat:
      solidBox(p.body, {-hw, s.clearance, zf - 0.1f}, {hw, dash, zf});
      if (s.deckY > 0.f) {
        leaningBox(p.glass, {-hw + 0.05f, dash, zf - 0.12f}, {hw - 0.05f, s.deckY - 0.2f, zf}, 0.05f);
        solidBox(p.body, {-hw, s.deckY - 0.2f, zf - 0.2f}, {hw, s.deckY + 0.25f, zf - 0.04f});
        leaningBox(p.glass, {-hw + 0.05f, s.deckY + 0.25f, zf - 0.16f}, {hw - 0.05f, ry, zf - 0.04f}, 0.12f);
      } else {
        leaningBox(p.glass, {-hw + 0.05f, dash, zf - 0.12f}, {hw - 0.05f, ry, zf}, 0.16f);
      }
      // Route display above the screen.
      solidBox(p.sign, {-0.85f, ry - 0.3f, zf - 0.2f}, {0.85f, ry - 0.04f, zf + 0.01f});
      solidBox(p.trim, {-hw + 0.04f, 0.3f, zf}, {hw - 0.04f, 0.62f, zf + 0.14f});  // bumper
      break;
    case FrontStyle::bonnet:
    case FrontStyle::slope: {
      const bool bonnet = s.front == FrontStyle::bonnet;
      // Nose, grille, wall and windscreen all take their height from top, so changing it here
      // keeps them joined.
      const float top = bonnet ? 1.55f : 1.15f;
      leaningBox(p.body, {-hw + 0.25f, s.clearance, zf}, {hw - 0.25f, top, s.z1}, bonnet ? 0.1f : 0.45f);
      solidBox(p.trim, {-hw + 0.5f, s.clearance + 0.25f, s.z1}, {hw - 0.5f, top - 0.25f, s.z1 + 0.03f});  // grille
      solidBox(p.trim, {-hw + 0.1f, 0.3f, s.z1}, {hw - 0.1f, 0.6f, s.z1 + 0.16f});                      // bumper
      solidBox(p.body, {-hw, s.clearance, zf - 0.1f}, {hw, top, zf});
      leaningBox(p.glass, {-hw + 0.05f, top, zf - 0.12f}, {hw - 0.05f, ry, zf}, bonnet ? 0.2f : 0.5f);
      solidBox(p.sign, {-0.7f, ry - 0.26f, zf - 0.6f}, {0.7f, ry - 0.04f, zf - 0.48f});
      break;
    }
    // shellOf does not choose this style, so a caller has to set it on the spec. It gets a plain
    // trim panel, with no glass, sign, bumper, mirrors or driver's place.
    case FrontStyle::closed: solidBox(p.trim, {-hw + 0.1f, s.clearance, zf - 0.05f}, {hw - 0.1f, ry, zf}); break;
  }
  if (s.rearClosed) {
    solidBox(p.body, {-hw, s.clearance, s.z0}, {hw, ry, s.z0 + 0.1f});
    solidBox(p.glass, {-hw + 0.35f, s.belt + 0.35f, s.z0 - 0.02f}, {hw - 0.35f, ry - 0.2f, s.z0});
    solidBox(p.trim, {-hw + 0.04f, 0.3f, s.z0 - 0.14f}, {hw - 0.04f, 0.62f, s.z0});  // bumper
  } else {
    solidBox(p.trim, {-hw + 0.1f, s.clearance, s.z0}, {hw - 0.1f, ry, s.z0 + 0.05f});
  }
  // Roof, with a cooling unit on the city buses and a lip on the coaches.
  solidBox(p.roof, {-hw, ry, s.z0}, {hw, s.height - 0.06f, zf});
  solidBox(p.roof, {-hw + 0.12f, s.height - 0.06f, s.z0 + 0.1f}, {hw - 0.12f, s.height, zf - 0.1f});
  // The unit stands on top of s.height, so the finished bus is 0.28 m taller than the spec says.
  // It covers 35% to 60% of the roof length: from -1.4 to 1.6 on a 12 m roof starting at -5.6.
  if (s.shape == BusShape::urban || s.shape == BusShape::articulated)
    solidBox(p.trim, {-0.8f, s.height, s.z0 + (zf - s.z0) * 0.35f}, {0.8f, s.height + 0.28f, s.z0 + (zf - s.z0) * 0.6f});
  // Mirrors on arms at the front corners.
  if (s.front != FrontStyle::closed)
    for (int side : {-1, 1}) {
      const float x = (hw + 0.22f) * float(side);
      solidBox(p.trim, {x - 0.06f, 1.9f, zf - 0.35f}, {x + 0.06f, 2.35f, zf - 0.25f});
    }
}

void interior(const ShellSpec& s, ShellParts& p) {
  // Here hw reaches the inner face of the wall, not the outer one as in the other passes: 1.195
  // for a width of 2.55.
  const float hw = s.width * 0.5f - kWall;
  const float well = hw - 0.72f;  // inner edge of the door steps
  // Floor, cut open at the door wells on the right.
  solidBox(p.trim, {-hw, s.clearance, s.z0 + 0.05f}, {well, s.floorY, frontWallZ(s) - 0.05f});
  for (Span sp : wallSpans(s, true)) {
    const float b = std::min(sp.b, frontWallZ(s) - 0.05f);
    if (b > sp.a) solidBox(p.trim, {well, s.clearance, std::max(sp.a, s.z0 + 0.05f)}, {hw, s.floorY, b});
  }
  for (float d : s.doorZ) {
    const float a = d - s.doorWidth * 0.5f, b = d + s.doorWidth * 0.5f;
    // A high floor gets two steps: a tread at half height over the full depth of the well, then
    // one at floor level over the inner 0.36 m. Clearance 0.35 and floor 1.15 put the lower tread
    // at 0.75.
    if (s.floorY > 0.6f) {
      const float mid = s.clearance + (s.floorY - s.clearance) * 0.5f;
      solidBox(p.trim, {well, s.clearance, a}, {hw, mid, b});
      solidBox(p.trim, {well, mid, a}, {well + 0.36f, s.floorY, b});
    } else {
      solidBox(p.trim, {well, s.clearance, a}, {hw, s.floorY - 0.02f, b});
    }
  }
  // Seat rows, front to back, clear of the doors and of the driver.
  const float front = s.doorZ.empty() ? frontWallZ(s) - 1.5f : s.doorZ.front() - s.doorWidth * 0.5f - 0.7f;
  int rows = 0;
  // A row skipped for a door uses up its 0.85 m but does not count towards seatRows. On a coach
  // with z0 = -5.9 and 1 m doors at 5.55 and -0.9, rows start at 4.35, those at -0.75 and -1.6 are
  // skipped, and the ninth lands at -4.15.
  for (float z = front; z > s.z0 + 0.55f && rows < s.seatRows; z -= 0.85f) {
    bool nearDoor = false;
    // Starts at 1 because the first row is already placed behind door 0. This relies on doorZ
    // listing the front door first.
    for (size_t i = 1; i < s.doorZ.size(); ++i)
      nearDoor = nearDoor || std::fabs(z - s.doorZ[i]) < s.doorWidth * 0.5f + 0.45f;
    if (nearDoor) continue;
    for (float x : {-0.95f, -0.47f, 0.47f, 0.95f}) {
      solidBox(p.seats, {x - 0.21f, s.floorY + 0.38f, z - 0.22f}, {x + 0.21f, s.floorY + 0.5f, z + 0.2f});
      solidBox(p.seats, {x - 0.21f, s.floorY + 0.5f, z - 0.3f}, {x + 0.21f, s.floorY + 1.15f, z - 0.2f});
      solidBox(p.seats, {x - 0.05f, s.floorY, z - 0.1f}, {x + 0.05f, s.floorY + 0.38f, z});
      p.seatPlaces.push_back({x, s.floorY, z});
    }
    ++rows;
  }
  // The driver's seat and dashboard.
  if (s.front != FrontStyle::closed) {
    const float zf = frontWallZ(s);
    // The driver sits on the left, opposite the doors. This seat is not added to seatPlaces, so
    // the list holds passenger places alone.
    solidBox(p.seats, {-hw + 0.3f, s.floorY + 0.4f, zf - 1.45f}, {-hw + 0.8f, s.floorY + 0.55f, zf - 1.0f});
    solidBox(p.seats, {-hw + 0.3f, s.floorY + 0.55f, zf - 1.5f}, {-hw + 0.8f, s.floorY + 1.3f, zf - 1.42f});
    solidBox(p.trim, {-hw, s.floorY, zf - 0.55f}, {hw, std::max(s.floorY + 0.8f, 0.95f), zf - 0.12f});
  }
}

}  // namespace

ShellSpec shellOf(const BusLook& l) {
  ShellSpec s;
  s.z0 = l.rearZ;
  s.z1 = l.rearZ + l.length;
  s.width = l.width;
  s.height = l.height;
  s.floorY = l.floorY;
  s.doorZ = l.doorZ;
  s.doorWidth = l.doorWidth;
  s.shape = l.shape;
  s.seatRows = l.seatRows;
  // Fields not set here keep the ShellSpec defaults, so clearance stays 0.35 and deckY stays 0
  // except on the double-decker. A new shape needs its own case, or it gets the default belt and a
  // flat front.
  switch (l.shape) {
    case BusShape::coach: s.belt = l.floorY + 0.85f; break;
    case BusShape::doubleDeck: s.belt = 1.45f; s.deckY = 2.35f; break;
    case BusShape::school: s.belt = 1.75f; s.front = FrontStyle::bonnet; break;
    case BusShape::mini: s.belt = 1.4f; s.front = FrontStyle::slope; break;
    case BusShape::articulated: s.belt = 1.25f; s.rearClosed = false; break;
    case BusShape::urban: s.belt = 1.25f; break;
  }
  return s;
}

// Each pass only appends to p and reads nothing back, so their order affects just the order of the
// geometry within a builder.
ShellParts buildShell(const ShellSpec& s) {
  ShellParts p;
  sideWalls(s, p);
  accents(s, p);
  ends(s, p);
  interior(s, p);
  return p;
}

}  // namespace content
