# Rendering: textures, meshes, materials, cameras, renderers (GL 3.3 and null).
list(APPEND ENGINE_SOURCES
  render/render_registration.cpp
  render/texture.cpp
)
list(APPEND ENGINE_LIBS PkgConfig::EPOXY)
list(APPEND ENGINE_SOURCES
  render/camera.cpp
  render/frustum.cpp
  render/gl_renderer.cpp
  render/gl_resources.cpp
  render/lighting.cpp
  render/line_renderer.cpp
  render/material.cpp
  render/mesh.cpp
  render/mesh_file.cpp
  render/mesh_renderer.cpp
  render/renderer.cpp
  render/static_batches.cpp
)
