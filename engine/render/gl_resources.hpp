#pragma once
// GPU copies of meshes and textures, tied to one GL context: a copy made for
// another (or a gone) context is never used or freed through this one.
#include <cstdint>
#include <string>

#include "engine/render/gl_api.hpp"

namespace engine {

class Mesh;
class Texture;

struct GlMeshBuffers {
  GLuint vao = 0;
  GLsizei indexCount = 0;
};

// Compiles and links a program, with the dialect's header put in front of
// both sources; 0 with `error` set on failure.
GLuint buildProgram(const GlDialect& dialect, const char* vertexSource, const char* fragmentSource,
                    std::string& error);

class GlResources {
 public:
  GlResources();
  ~GlResources();
  uint64_t contextId() const { return contextId_; }
  // Uploads when new or changed since the last upload.
  GlMeshBuffers mesh(Mesh& m);
  // Binds to the current texture unit, uploading the changed area first.
  void bindTexture(Texture& t);
  void bindWhite();

 private:
  uint64_t contextId_;
  GLuint white_ = 0;
};

}  // namespace engine
