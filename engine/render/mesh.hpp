#pragma once
// Triangle meshes: CPU arrays the renderer uploads, plus generated primitives.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/render/texture.hpp"

namespace engine {

struct Bounds {
  Vec3 min{0.f}, max{0.f};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 extents() const { return (max - min) * 0.5f; }
  // The axis-aligned box around this one after `m`.
  Bounds transformed(const Mat4& m) const;
  void include(const Bounds& b);
};

// Front faces are those whose cross(b - a, c - a) points out of the surface;
// in the left-handed world they appear clockwise on screen.
class Mesh {
 public:
  static constexpr const char* kAssetKind = "mesh";

  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;  // one per position
  std::vector<Vec2> uvs;      // one per position, or empty
  std::vector<uint32_t> indices;
  // Optional, one per position: multiply the material colour, add to its emission
  // (static batches carry their members' materials this way).
  std::vector<Rgba8> colors, emissions;

  const Bounds& bounds() const { return bounds_; }
  size_t triangleCount() const { return indices.size() / 3; }
  // After editing the arrays: recomputes the bounds and asks for a new upload.
  void changed();
  uint64_t version() const { return version_; }
  // Empty string when the arrays are consistent (counts match, indices in range).
  std::string validate() const;
  // Face normals averaged per vertex (flat when vertices are not shared).
  void computeNormals();

  // Primitives centred at the origin: unit box; cylinder and capsule of height 2
  // and radius 0.5 along Y; sphere of radius 0.5; quad of 1 × 1 in the XY plane
  // facing −Z (towards a camera that looks along +Z).
  static std::shared_ptr<Mesh> box();
  static std::shared_ptr<Mesh> cylinder(int segments = 16);
  static std::shared_ptr<Mesh> sphere(int segments = 16, int rings = 10);
  static std::shared_ptr<Mesh> capsule(int segments = 16, int rings = 8);
  static std::shared_ptr<Mesh> quad();
  // By name ("box", "cylinder", "sphere", "capsule", "quad"); null when unknown.
  static std::shared_ptr<Mesh> primitive(const std::string& name);

  // Mesh files below data/meshes/, in one of two forms with the same fields:
  //   NAME.json, one JSON object of flat number arrays:
  //     {"positions": [x, y, z, ...], "indices": [a, b, c, ...],
  //      "normals": [x, y, z, ...] (optional, computed from the faces when absent),
  //      "uvs": [u, v, ...] (optional), "colors": [r, g, b, a, ...] (optional, 0..255)}
  //   NAME.mesh, written by the tools: a CBOR map holding each field as a byte
  //     string of little-endian float32 (positions, normals, uvs), RGBA8 (colors)
  //     or uint32 (indices); it loads without parsing numbers.
  // The form is told by the content. Counts must match and indices stay in range.
  // Null with `error` set when bad.
  static std::shared_ptr<Mesh> loadFile(const std::string& path, std::string* error = nullptr);
  // Writes the binary form, replacing `path` atomically.
  bool saveFile(const std::string& path, std::string* error = nullptr) const;

  // Opaque slot for the renderer's GPU buffers.
  std::shared_ptr<void> gpuOwner;
  uint64_t gpuVersion = 0;

 private:
  Bounds bounds_;
  uint64_t version_ = 1;
};

}  // namespace engine
