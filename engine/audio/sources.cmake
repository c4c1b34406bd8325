# Audio: clips and their library, the mixer, sources, the SDL device and WAV files.
list(APPEND ENGINE_SOURCES
  audio/audio_clip.cpp
  audio/audio_source.cpp
  audio/audio_system.cpp
  audio/mixer.cpp
  audio/wav_file.cpp
)
list(APPEND ENGINE_LIBS PkgConfig::SDL2)
