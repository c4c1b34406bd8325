/*
 * Builds GL programs and keeps GPU copies of meshes and textures in step with their CPU data. A
 * copy hangs on its mesh or texture through gpuOwner and carries the id of the context that made
 * it. The mesh() and bindTexture() calls upload on demand, when the copy is absent, belongs to
 * another context or is out of date. Destructors of the copies compare that id with liveContext
 * before they touch GL, so a mesh may outlive the renderer that uploaded it.
 */
#include "engine/render/gl_resources.hpp"

#include <atomic>
#include <memory>
#include <vector>

#include "engine/render/mesh.hpp"
#include "engine/render/texture.hpp"

namespace engine {

namespace {
// Ids start at 1, which leaves 0 in liveContext to mean that no context is live.
std::atomic<uint64_t> nextContextId{1};
// Contexts that are still alive; GPU objects of a gone context are dropped without GL calls.
std::atomic<uint64_t> liveContext{0};

// Interleaved layout of the vertex buffer, 40 bytes in all: pos at 0, normal at 12, uv at 24,
// color at 32, emission at 36. The attribute numbers given to these in mesh() must match the
// layout locations in kSurfaceVertex.
struct Vertex {
  float pos[3];
  float normal[3];
  float uv[2];
  Rgba8 color;
  Rgba8 emission;
};

struct GpuMesh {
  uint64_t context = 0, version = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  ~GpuMesh() {
    if (context != liveContext.load()) return;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
  }
};

struct GpuTexture {
  uint64_t context = 0;
  GLuint id = 0;
  int width = 0, height = 0;
  bool linear = true, repeat = false;
  ~GpuTexture() {
    if (context == liveContext.load()) glDeleteTextures(1, &id);
  }
};

// Acts on whichever texture is bound, so bind first. Only level 0 is ever uploaded, and GL's
// default minifying filter expects mipmaps, so a texture that skipped this call would be
// incomplete.
void setSampling(const Texture& t) {
  const GLint f = t.filterLinear ? GL_LINEAR : GL_NEAREST;
  const GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

GLuint compile(GLenum type, const char* header, const char* src, std::string& error) {
  GLuint s = glCreateShader(type);
  // GL joins the strings in order. The header goes first because #version must precede all other
  // code.
  const char* parts[2] = {header, src};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

const char* GlDialect::shaderHeader() const {
  return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

GlDialect currentGlDialect() {
  GlDialect d;
#if defined(__EMSCRIPTEN__)
  d.es = true;
  // WebGL 2 reports its own version text; a context made at all is ES 3.0.
  d.version = 30;
#else
  // Needs a current context. epoxy_gl_version() gives ten times the major version plus the minor,
  // so 3.3 reads as 33.
  d.es = !epoxy_is_desktop_gl();
  d.version = epoxy_gl_version();
#endif
  return d;
}

GLuint buildProgram(const GlDialect& dialect, const char* vs, const char* fs, std::string& error) {
  const char* header = dialect.shaderHeader();
  GLuint v = compile(GL_VERTEX_SHADER, header, vs, error);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, header, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Deleting an attached shader only marks it; GL frees it along with the program, so neither path
  // below has shaders left to clean up.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

GlResources::GlResources() : contextId_(nextContextId++) {
  liveContext = contextId_;
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  const Rgba8 w{255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &w);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlResources::~GlResources() {
  glDeleteTextures(1, &white_);
  // From here on, copies made for this context are destroyed without GL calls. The comparison
  // keeps a newer GlResources live when an older one is destroyed after it was made.
  if (liveContext == contextId_) liveContext = 0;
}

GlMeshBuffers GlResources::mesh(Mesh& m) {
  auto* gpu = static_cast<GpuMesh*>(m.gpuOwner.get());
  if (gpu && gpu->context == contextId_ && gpu->version == m.version()) return {gpu->vao, gpu->count};
  if (!gpu || gpu->context != contextId_) {
    auto fresh = std::make_shared<GpuMesh>();
    fresh->context = contextId_;
    glGenVertexArrays(1, &fresh->vao);
    glGenBuffers(1, &fresh->vbo);
    glGenBuffers(1, &fresh->ibo);
    // The vertex array records the index buffer binding and the source buffer of each attribute,
    // so it has to be bound before the calls below.
    glBindVertexArray(fresh->vao);
    glBindBuffer(GL_ARRAY_BUFFER, fresh->vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fresh->ibo);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, emission)));
    // The void pointer still remembers how to destroy a GpuMesh, so ~GpuMesh runs when the last
    // owner lets go.
    m.gpuOwner = fresh;
    gpu = fresh.get();
  }
  // Must come before the loop, which indexes the normals and optional arrays by position without
  // range tests.
  const bool ok = m.validate().empty();
  std::vector<Vertex> verts(ok ? m.positions.size() : 0);
  for (size_t i = 0; i < verts.size(); ++i) {
    Vertex& v = verts[i];
    const Vec3& p = m.positions[i];
    const Vec3& n = m.normals[i];
    v.pos[0] = p.x, v.pos[1] = p.y, v.pos[2] = p.z;
    v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
    const Vec2 uv = m.uvs.empty() ? Vec2(0.f) : m.uvs[i];
    v.uv[0] = uv.x, v.uv[1] = uv.y;
    v.color = m.colors.empty() ? Rgba8{255, 255, 255, 255} : m.colors[i];
    v.emission = m.emissions.empty() ? Rgba8{0, 0, 0, 0} : m.emissions[i];
  }
  // Bound before the index upload because the index buffer binding belongs to the vertex array;
  // otherwise the data could land in another mesh's buffer.
  glBindVertexArray(gpu->vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu->vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
  // A mesh that fails its checks draws nothing rather than reading out of range.
  const size_t count = ok ? m.indices.size() : 0;
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * 4), m.indices.data(), GL_STATIC_DRAW);
  gpu->count = static_cast<GLsizei>(count);
  // Stored for a mesh that failed its checks too, so it is not validated again until its version
  // moves.
  gpu->version = m.version();
  return {gpu->vao, gpu->count};
}

void GlResources::bindWhite() { glBindTexture(GL_TEXTURE_2D, white_); }

void GlResources::bindTexture(Texture& t) {
  if (t.width() <= 0 || t.height() <= 0) return bindWhite();
  auto* gpu = static_cast<GpuTexture*>(t.gpuOwner.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // A changed size needs a new texture object here, since the partial upload further down cannot
  // resize storage.
  if (!gpu || gpu->context != contextId_ || gpu->width != t.width() || gpu->height != t.height()) {
    auto fresh = std::make_shared<GpuTexture>();
    fresh->context = contextId_;
    fresh->width = t.width();
    fresh->height = t.height();
    glGenTextures(1, &fresh->id);
    glBindTexture(GL_TEXTURE_2D, fresh->id);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.data().data());
    setSampling(t);
    fresh->linear = t.filterLinear;
    fresh->repeat = t.repeat;
    t.gpuOwner = fresh;
    t.gpuHandle = fresh->id;
    t.markUploaded();
    return;
  }
  glBindTexture(GL_TEXTURE_2D, gpu->id);
  if (gpu->linear != t.filterLinear || gpu->repeat != t.repeat) {
    setSampling(t);
    gpu->linear = t.filterLinear;
    gpu->repeat = t.repeat;
  }
  const Texture::DirtyRect d = t.pendingUpload();
  if (!d.empty()) {
    // The row length lets GL step over the pixels outside the rectangle. In a texture 256 wide, a
    // rectangle at x 10, y 3 starts at pixel 3 * 256 + 10 = 778, and each following row starts 256
    // pixels on. It goes back to 0 afterwards so that later uploads read tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, t.width());
    glTexSubImage2D(GL_TEXTURE_2D, 0, d.x, d.y, d.w, d.h, GL_RGBA, GL_UNSIGNED_BYTE,
                    t.data().data() + static_cast<size_t>(d.y) * t.width() + d.x);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    t.markUploaded();
  }
}

}  // namespace engine
