# Platform: window and context, frame pacing, system readouts, quality levels.
list(APPEND ENGINE_SOURCES
  platform/window.cpp
)
list(APPEND ENGINE_LIBS PkgConfig::SDL2 PkgConfig::EPOXY)
