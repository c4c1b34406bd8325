# Audio: clips, the mixer, sources and the SDL device.
list(APPEND ENGINE_SOURCES
  audio/audio_clip.cpp
  audio/audio_source.cpp
  audio/audio_system.cpp
  audio/mixer.cpp
)
list(APPEND ENGINE_LIBS PkgConfig::SDL2)
