#pragma once
// The GL entry points. Desktop builds reach them through a loader, which also
// serves OpenGL ES contexts; the browser build has only OpenGL ES 3.0 (WebGL 2).
#include <string>

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace engine {

// What the current context speaks: desktop GL 3.3 core or OpenGL ES 3.0.
struct GlDialect {
  bool es = false;
  int version = 0;  // major * 10 + minor, 0 when no context is current
  // The first lines of every shader: version line and, on ES, default precisions.
  const char* shaderHeader() const;
  bool supported() const { return version >= (es ? 30 : 33); }
};

// Read from the context that is current.
GlDialect currentGlDialect();

}  // namespace engine
