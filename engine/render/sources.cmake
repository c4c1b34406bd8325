# Rendering: textures, meshes, materials, cameras, renderers (GL 3.3 and null).
list(APPEND ENGINE_SOURCES
  render/render_registration.cpp
  render/texture.cpp
)
list(APPEND ENGINE_LIBS PkgConfig::EPOXY)
