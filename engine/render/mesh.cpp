/*
 * Keeps a mesh's derived data in step with its arrays and generates the primitive shapes. The
 * arrays are public, so edits reach the bounds and the GPU only once changed() has run. Each
 * primitive feeds polygons to a Builder, which gives every polygon its own vertices and a flat
 * normal and fixes the winding from an outward hint; done() then names the mesh and calls
 * changed().
 */
#include "engine/render/mesh.hpp"

#include <cmath>

namespace engine {

Bounds Bounds::transformed(const Mat4& m) const {
  const Vec3 c = Vec3(m * Vec4(center(), 1.f));
  const Vec3 e = extents();
  // Extents of a rotated box: sum of the absolute axis contributions.
  Vec3 r{0.f};
  // glm stores columns first, so m[j][i] is row i of axis j. A unit box turned 45 degrees about Y
  // gets 0.707 * 0.5 + 0.707 * 0.5 = 0.707 as its half-size in x.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i] += std::abs(m[j][i]) * e[j];
  return {c - r, c + r};
}

// A default Bounds is a point at the origin, so start from a real box or the origin ends up
// included.
void Bounds::include(const Bounds& b) {
  min = glm::min(min, b.min);
  max = glm::max(max, b.max);
}

void Mesh::changed() {
  if (positions.empty()) {
    bounds_ = {};
  } else {
    bounds_ = {positions[0], positions[0]};
    for (const Vec3& p : positions) {
      bounds_.min = glm::min(bounds_.min, p);
      bounds_.max = glm::max(bounds_.max, p);
    }
  }
  // GlResources::mesh uploads again when this differs from the version it last stored.
  ++version_;
}

std::string Mesh::validate() const {
  if (normals.size() != positions.size()) return "normals do not match the positions";
  if (!uvs.empty() && uvs.size() != positions.size()) return "uvs do not match the positions";
  if (!colors.empty() && colors.size() != positions.size()) return "colours do not match the positions";
  if (!emissions.empty() && emissions.size() != positions.size()) return "emissions do not match the positions";
  if (indices.size() % 3 != 0) return "index count is not a multiple of 3";
  for (uint32_t i : indices)
    if (i >= positions.size()) return "index " + std::to_string(i) + " is out of range";
  for (const Vec3& p : positions)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return "position is not finite";
  return {};
}

void Mesh::computeNormals() {
  normals.assign(positions.size(), Vec3(0.f));
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const Vec3& a = positions[indices[t]];
    // The cross product is left unnormalised: its length is twice the triangle's area, so large
    // faces weigh more in a shared vertex. Indices are not checked here and must be in range.
    const Vec3 n = glm::cross(positions[indices[t + 1]] - a, positions[indices[t + 2]] - a);
    for (int k = 0; k < 3; ++k) normals[indices[t + k]] += n;
  }
  // Unused vertices and sums that cancel out have no direction and get kUp.
  for (Vec3& n : normals) n = glm::length(n) > 0.f ? glm::normalize(n) : kUp;
}

namespace {
// Builds flat-shaded facets; each triangle is turned so it faces `outward`.
struct Builder {
  std::shared_ptr<Mesh> m = std::make_shared<Mesh>();

  // Takes a flat convex polygon with one uv per corner and cuts it into a fan from corner 0: a
  // quad gives triangles 0,1,2 and 0,2,3, or 0,2,1 and 0,3,2 when flipped.
  void face(std::initializer_list<Vec3> poly, std::initializer_list<Vec2> uv, Vec3 outward) {
    std::vector<Vec3> p(poly);
    std::vector<Vec2> t(uv);
    Vec3 n{0.f};
    for (size_t i = 1; i + 1 < p.size(); ++i) n += glm::cross(p[i] - p[0], p[i + 1] - p[0]);
    if (glm::length(n) < 1e-12f) return;  // degenerate (pole of a sphere)
    n = glm::normalize(n);
    const bool flip = glm::dot(n, outward) < 0.f;
    if (flip) n = -n;
    const uint32_t base = static_cast<uint32_t>(m->positions.size());
    for (size_t i = 0; i < p.size(); ++i) {
      m->positions.push_back(p[i]);
      m->normals.push_back(n);
      m->uvs.push_back(t[i]);
    }
    for (uint32_t i = 1; i + 1 < p.size(); ++i) {
      m->indices.push_back(base);
      m->indices.push_back(base + (flip ? i + 1 : i));
      m->indices.push_back(base + (flip ? i : i + 1));
    }
  }
  std::shared_ptr<Mesh> done(const char* name) {
    m->name = name;
    m->changed();
    return m;
  }
};

constexpr float kPi = 3.14159265358979f;

// Point on a sphere of radius r around `c`, at longitude u (0..1) and latitude v (0 south, 1 north).
Vec3 spherePoint(Vec3 c, float r, float u, float v) {
  // A v of 0.5 gives latitude 0, the equator; a v of 1 gives half of pi, the north pole.
  const float lon = u * 2.f * kPi, lat = (v - 0.5f) * kPi;
  return c + r * Vec3(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
}

// Latitude bands [v0, v1] of a sphere at `c` with radius r; uv v mapped into [t0, t1].
void sphereBands(Builder& b, Vec3 c, float r, int segments, int rings, float v0, float v1, float t0, float t1) {
  for (int j = 0; j < rings; ++j) {
    const float va = v0 + (v1 - v0) * j / rings, vb = v0 + (v1 - v0) * (j + 1) / rings;
    const float ta = t0 + (t1 - t0) * j / rings, tb = t0 + (t1 - t0) * (j + 1) / rings;
    for (int i = 0; i < segments; ++i) {
      const float ua = float(i) / segments, ub = float(i + 1) / segments;
      const Vec3 p00 = spherePoint(c, r, ua, va), p10 = spherePoint(c, r, ub, va);
      const Vec3 p11 = spherePoint(c, r, ub, vb), p01 = spherePoint(c, r, ua, vb);
      // Direction from the centre to the middle of the patch, the outward hint for face().
      const Vec3 mid = spherePoint(c, r, (ua + ub) * 0.5f, (va + vb) * 0.5f) - c;
      // At a pole two corners coincide, so the patch becomes a triangle and the doubled corner is
      // left out.
      if (glm::distance(p00, p10) < 1e-6f)
        b.face({p00, p11, p01}, {{ua, ta}, {ub, tb}, {ua, tb}}, mid);
      else if (glm::distance(p01, p11) < 1e-6f)
        b.face({p00, p10, p11}, {{ua, ta}, {ub, ta}, {ub, tb}}, mid);
      else
        b.face({p00, p10, p11, p01}, {{ua, ta}, {ub, ta}, {ub, tb}, {ua, tb}}, mid);
    }
  }
}

void cylinderSide(Builder& b, int segments, float y0, float y1, float r) {
  for (int i = 0; i < segments; ++i) {
    const float ua = float(i) / segments, ub = float(i + 1) / segments;
    const float a0 = ua * 2.f * kPi, a1 = ub * 2.f * kPi;
    const Vec3 d0(std::cos(a0), 0.f, std::sin(a0)), d1(std::cos(a1), 0.f, std::sin(a1));
    b.face({d0 * r + Vec3(0, y0, 0), d1 * r + Vec3(0, y0, 0), d1 * r + Vec3(0, y1, 0), d0 * r + Vec3(0, y1, 0)},
           {{ua, 0.f}, {ub, 0.f}, {ub, 1.f}, {ua, 1.f}}, d0 + d1);
  }
}
}  // namespace

std::shared_ptr<Mesh> Mesh::box() {
  Builder b;
  const float h = 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (float s : {-1.f, 1.f}) {
      Vec3 n{0.f}, u{0.f}, v{0.f};
      // For axis 0 and s = 1 the face centre is (0.5, 0, 0) with half-edges along y and z; for s =
      // -1 the same corner order winds the other way and face() flips it.
      n[axis] = s;
      u[(axis + 1) % 3] = h;
      v[(axis + 2) % 3] = h;
      const Vec3 c = n * h;
      b.face({c - u - v, c + u - v, c + u + v, c - u + v}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, n);
    }
  return b.done("box");
}

std::shared_ptr<Mesh> Mesh::cylinder(int segments) {
  segments = std::max(segments, 3);
  Builder b;
  cylinderSide(b, segments, -1.f, 1.f, 0.5f);
  for (float s : {-1.f, 1.f})
    for (int i = 0; i < segments; ++i) {
      const float a0 = float(i) / segments * 2.f * kPi, a1 = float(i + 1) / segments * 2.f * kPi;
      const Vec3 p0(0.5f * std::cos(a0), s, 0.5f * std::sin(a0)), p1(0.5f * std::cos(a1), s, 0.5f * std::sin(a1));
      // The rim's x and z lie in -0.5..0.5, so adding 0.5 maps the disc into the unit uv square.
      b.face({Vec3(0, s, 0), p0, p1},
             {{0.5f, 0.5f}, {0.5f + p0.x, 0.5f + p0.z}, {0.5f + p1.x, 0.5f + p1.z}}, Vec3(0, s, 0));
    }
  return b.done("cylinder");
}

std::shared_ptr<Mesh> Mesh::sphere(int segments, int rings) {
  Builder b;
  // With a single ring the one band would run from pole to pole and its faces would have
  // practically no area.
  sphereBands(b, Vec3(0.f), 0.5f, std::max(segments, 3), std::max(rings, 2), 0.f, 1.f, 0.f, 1.f);
  return b.done("sphere");
}

std::shared_ptr<Mesh> Mesh::capsule(int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  // Half the rings go to each cap, so 8 rings give 4 bands per cap. Cap centres at y = -0.5 and
  // 0.5 with radius 0.5 make the total height 2.
  const int half = std::max(rings / 2, 1);
  Builder b;
  sphereBands(b, Vec3(0, -0.5f, 0), 0.5f, segments, half, 0.f, 0.5f, 0.f, 0.25f);
  cylinderSide(b, segments, -0.5f, 0.5f, 0.5f);
  sphereBands(b, Vec3(0, 0.5f, 0), 0.5f, segments, half, 0.5f, 1.f, 0.75f, 1.f);
  return b.done("capsule");
}

std::shared_ptr<Mesh> Mesh::quad() {
  Builder b;
  // In this corner order the cross product points to +Z, against the hint, so face() emits 0,2,1
  // and 0,3,2.
  b.face({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         Vec3(0, 0, -1));
  return b.done("quad");
}

std::shared_ptr<Mesh> Mesh::primitive(const std::string& name) {
  if (name == "box") return box();
  if (name == "cylinder") return cylinder();
  if (name == "sphere") return sphere();
  if (name == "capsule") return capsule();
  if (name == "quad") return quad();
  return nullptr;
}

}  // namespace engine
