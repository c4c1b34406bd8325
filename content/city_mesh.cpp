/*
 * Builds flat-shaded geometry and saves finished meshes as JSON. The GeometryBuilder shapes all
 * end in triangle or quad, which append to one mesh with fresh vertices per face and take the
 * normal from the corner order. Ground points are Vec2 values whose y is world z, and at() lifts
 * them to a height. The surface table gives names and colours by enum value, while writeMeshFile
 * takes a mesh from whatever source.
 */
#include "content/city_mesh.hpp"

#include <cmath>
#include <fstream>
#include <filesystem>

#include <nlohmann/json.hpp>

namespace content {
namespace {

Vec2 rightOf(Vec2 d) { return {d.y, -d.x}; }
Vec3 at(Vec2 p, float y) { return {p.x, y, p.y}; }

struct SurfaceInfo {
  const char* name;
  engine::Color color;
};
engine::Color hex(uint32_t v) {
  return {float((v >> 16) & 255) / 255.f, float((v >> 8) & 255) / 255.f, float(v & 255) / 255.f, 1.f};
}
// Indexed directly by the enum value, so the rows must stand in the order of Surface; the assert
// below compares only the counts and would let two swapped rows through.
const SurfaceInfo kSurfaces[] = {
    {"Asphalt", hex(0x3a3d42)},  {"Marking", hex(0xf2f2ee)},  {"Pavement", hex(0xb9bab5)},
    {"Land", hex(0x9a9c8e)},     {"Grass", hex(0x6d9b4a)},    {"Facade0", hex(0xc9a27e)},
    {"Facade1", hex(0xb88a6a)},  {"Facade2", hex(0xd8c3a0)},  {"Facade3", hex(0xa99583)},
    {"Facade4", hex(0xc7b09a)},  {"Facade5", hex(0x9f8b7a)},  {"Window", hex(0x3d4550)},
    {"Roof", hex(0x6f6a66)},     {"Water", hex(0x2f6f9f)},    {"QuayWall", hex(0x8d8a82)},
    {"Foliage", hex(0x4f7f3a)},  {"Trunk", hex(0x6b4a32)},    {"Shelter", hex(0x2f6e8f)},
    {"StopSign", hex(0xf5c518)}, {"Pole", hex(0x5a5d62)},
};
static_assert(sizeof(kSurfaces) / sizeof(kSurfaces[0]) == size_t(Surface::Count));

}  // namespace

const char* surfaceName(Surface s) { return kSurfaces[int(s)].name; }
engine::Color surfaceColor(Surface s) { return kSurfaces[int(s)].color; }

// The normal is the cross product of a to b and a to c, so the corner order decides the front.
// Corners in a line give no direction, and the face is dropped.
void GeometryBuilder::triangle(Vec3 a, Vec3 b, Vec3 c) {
  Vec3 n = glm::cross(b - a, c - a);
  float l = glm::length(n);
  if (l < 1e-8f) return;
  n /= l;
  auto base = uint32_t(mesh_.positions.size());
  for (const Vec3& p : {a, b, c}) mesh_.positions.push_back(p), mesh_.normals.push_back(n);
  mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2});
}

// Takes the normal from a, b and c alone, so d has to lie in their plane. Both triangles share the
// diagonal from a to c, which needs four vertices instead of six.
void GeometryBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  Vec3 n = glm::cross(b - a, c - a);
  float l = glm::length(n);
  if (l < 1e-8f) return;
  n /= l;
  auto base = uint32_t(mesh_.positions.size());
  for (const Vec3& p : {a, b, c, d}) mesh_.positions.push_back(p), mesh_.normals.push_back(n);
  mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Reads only x and z of base; y0 and y1 are heights in the mesh's own space. At yaw 90 the local z
// axis points along +x.
void GeometryBuilder::box(Vec3 base, Vec2 half, float yaw, float y0, float y1, bool top) {
  float r = glm::radians(yaw);
  Vec2 fx{std::cos(r), -std::sin(r)}, fz{std::sin(r), std::cos(r)};  // local x and z on the ground
  Vec2 c{base.x, base.z};
  Vec2 k[4] = {c - fx * half.x - fz * half.y, c - fx * half.x + fz * half.y, c + fx * half.x + fz * half.y,
               c + fx * half.x - fz * half.y};  // clockwise seen from above
  if (top) quad(at(k[0], y1), at(k[1], y1), at(k[2], y1), at(k[3], y1));
  // Each side goes from the next corner back to the current one, which turns its normal outwards
  // because the corners run clockwise.
  for (int i = 0; i < 4; ++i) {
    Vec2 p = k[i], q = k[(i + 1) % 4];
    quad(at(q, y0), at(q, y1), at(p, y1), at(p, y0));
  }
}

void GeometryBuilder::strip(const std::vector<Vec2>& line, float o0, float o1, float y) {
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    Vec2 d = line[i + 1] - line[i];
    float l = glm::length(d);
    if (l < 1e-4f) continue;
    Vec2 n = rightOf(d / l);
    // Neighbouring segments share their joint direction so strips do not gap.
    Vec2 n0 = i > 0 ? glm::normalize(n + rightOf(glm::normalize(line[i] - line[i - 1]))) : n;
    // The offset is measured along the averaged direction, so a strip narrows at bends: at a right
    // angle an offset of 5 lies only about 3.5 from either segment.
    Vec2 n1 = i + 2 < line.size() ? glm::normalize(n + rightOf(glm::normalize(line[i + 2] - line[i + 1]))) : n;
    Vec3 a = at(line[i] + n0 * o0, y), b = at(line[i + 1] + n1 * o0, y);
    Vec3 cc = at(line[i + 1] + n1 * o1, y), dd = at(line[i] + n0 * o1, y);
    // Reversing the corners keeps the strip facing up when o0 is greater than o1.
    if (glm::cross(b - a, cc - a).y >= 0.f) quad(a, b, cc, dd);
    else quad(dd, cc, b, a);
  }
}

void GeometryBuilder::disc(Vec2 centre, float radius, float y, int segments) {
  for (int i = 0; i < segments; ++i) {
    float a0 = 2.f * 3.14159265f * float(i) / float(segments), a1 = 2.f * 3.14159265f * float(i + 1) / float(segments);
    Vec3 c = at(centre, y), p = at(centre + radius * Vec2(std::cos(a0), std::sin(a0)), y),
         q = at(centre + radius * Vec2(std::cos(a1), std::sin(a1)), y);
    if (glm::cross(p - c, q - c).y >= 0.f) triangle(c, p, q);
    else triangle(c, q, p);
  }
}

void GeometryBuilder::cone(Vec3 base, float radius, float height, int segments) {
  Vec3 tip = base + Vec3(0, height, 0);
  for (int i = 0; i < segments; ++i) {
    float a0 = 2.f * 3.14159265f * float(i) / float(segments), a1 = 2.f * 3.14159265f * float(i + 1) / float(segments);
    Vec3 p = base + radius * Vec3(std::cos(a0), 0, std::sin(a0)), q = base + radius * Vec3(std::cos(a1), 0, std::sin(a1));
    Vec3 n = glm::cross(p - tip, q - tip);
    // The direction from the base centre to the middle of the rim edge tells which winding faces
    // outwards. The underside stays open.
    if (glm::dot(n, (p + q) * 0.5f - base) >= 0.f) triangle(tip, p, q);
    else triangle(tip, q, p);
  }
}

bool writeMeshFile(const engine::Mesh& m, const std::string& path, std::string* error) {
  auto cm = [](float v) { return std::round(v * 100.f) / 100.f; };
  auto unit = [](float v) { return std::round(v * 1000.f) / 1000.f; };
  nlohmann::json j;
  auto& pos = j["positions"] = nlohmann::json::array();
  auto& nor = j["normals"] = nlohmann::json::array();
  for (size_t i = 0; i < m.positions.size(); ++i) {
    for (int k = 0; k < 3; ++k) pos.push_back(cm(m.positions[i][k]));
    for (int k = 0; k < 3; ++k) nor.push_back(unit(m.normals[i][k]));
  }
  if (!m.colors.empty()) {
    auto& col = j["colors"] = nlohmann::json::array();
    for (const engine::Rgba8& c : m.colors) col.insert(col.end(), {c.r, c.g, c.b, c.a});
  }
  j["indices"] = m.indices;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << j.dump();
    // A failed open also sets the stream's fail state, so this one test covers opening and
    // writing. The previous file is still untouched here.
    if (!out.flush()) {
      if (error) *error = "cannot write " + tmp;
      return false;
    }
  }
  // The block above has closed the stream by now. Renaming a complete file means a failed write
  // never leaves a half-written mesh under the final name.
  std::filesystem::rename(tmp, path, ec);
  if (ec && error) *error = "cannot replace " + path + ": " + ec.message();
  return !ec;
}

}  // namespace content
