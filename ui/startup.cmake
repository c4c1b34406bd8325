# Start-up: splash, loading screen, screen fade and bitmap-font text.
target_sources(ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/loading_scene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_fade.cpp
  ${CMAKE_CURRENT_LIST_DIR}/splash_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_registration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_bitmap_font.cpp
)
