# The splash and loading scenes with their pictures and the display bitmap font.
target_sources(game_content PRIVATE ${CMAKE_CURRENT_LIST_DIR}/startup_scenes.cpp)
target_include_directories(game_content PRIVATE ${STB_INCLUDE_DIR})
target_compile_definitions(game_content PRIVATE
  STOPLINE_DISPLAY_FONT="/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
