# Input: keys, named axes, pointers and touches, game controllers, scripted input.
list(APPEND ENGINE_SOURCES
  input/axis.cpp
  input/input.cpp
  input/keys.cpp
  input/scripted_input.cpp
)
list(APPEND ENGINE_LIBS PkgConfig::SDL2)
