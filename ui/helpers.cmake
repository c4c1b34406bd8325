# Small scene helpers (layer, spin, development-only objects, platform check,
# frame-time readout), part of the ui library.
target_sources(ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/device_platform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fps_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hide_on_build.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rotate_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene_helper_registration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/set_layer.cpp
)
# Release builds leave out what only developers should see.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/hide_on_build.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  $<$<CONFIG:Release,MinSizeRel>:STOPLINE_RELEASE_BUILD>)
