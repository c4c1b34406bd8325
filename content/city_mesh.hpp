#pragma once
// Flat-shaded geometry for the city, gathered per batching tile and material,
// and written as mesh files the engine loads by name.
#include <map>
#include <memory>
#include <string>

#include "engine/render/mesh.hpp"
#include "content/city_layout.hpp"

namespace content {

// The surfaces of the city; each becomes one shared material.
enum class Surface { Asphalt, Marking, Pavement, Land, Grass, Facade0, Facade1, Facade2, Facade3, Facade4, Facade5,
                     Window, Roof, Water, QuayWall, Foliage, Trunk, Shelter, StopSign, Pole, Count };
const char* surfaceName(Surface s);
engine::Color surfaceColor(Surface s);

// Adds faces with their own vertices, so each face keeps its flat normal.
class GeometryBuilder {
 public:
  engine::Mesh& mesh() { return mesh_; }
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d);  // a b c d around the front face
  void triangle(Vec3 a, Vec3 b, Vec3 c);
  // An upright box: footprint half sizes, yaw in degrees, from y0 to y1; sides and
  // (unless told otherwise) the top. Bottoms are never seen.
  void box(Vec3 base, Vec2 half, float yaw, float y0, float y1, bool top = true);
  // A flat strip along a polyline at height y, from offset o0 to o1 right of it.
  void strip(const std::vector<Vec2>& line, float o0, float o1, float y);
  void disc(Vec2 centre, float radius, float y, int segments = 12);
  void cone(Vec3 base, float radius, float height, int segments = 6);
  bool empty() const { return mesh_.indices.empty(); }

 private:
  engine::Mesh mesh_;
};

// Writes a mesh as the engine's JSON mesh file (positions, normals, colours, indices;
// centimetres). The game's data folder gets the exact binary form (Mesh::saveFile).
bool writeMeshFile(const engine::Mesh& m, const std::string& path, std::string* error = nullptr);

// Builds every tile's geometry: key (tile, surface).
std::map<std::pair<int, Surface>, GeometryBuilder> buildCityGeometry(const CityLayout& c);

}  // namespace content
