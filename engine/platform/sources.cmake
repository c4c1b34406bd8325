# Platform: window and context, frame pacing, system readouts, quality levels.
list(APPEND ENGINE_SOURCES
  platform/host.cpp
  platform/platform.cpp
  platform/quality.cpp
  platform/system_info.cpp
  platform/window.cpp
)
list(APPEND ENGINE_LIBS PkgConfig::SDL2 PkgConfig::EPOXY)
