# The game's own content on top of the city: buses, passengers, garage menu,
# HUD and the scene-wide controllers. Needs every game folder's components.
add_library(game_content STATIC
  ${CMAKE_CURRENT_LIST_DIR}/audio_options_ui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bus_models.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bus_models_body.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bus_models_catalogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_scene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_scene_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_scene_kit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hud.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hud_instruments.cpp
  ${CMAKE_CURRENT_LIST_DIR}/guide_ui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs_ui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hud_kit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_ui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/passengers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/traffic_cars.cpp
  ${CMAKE_CURRENT_LIST_DIR}/traffic_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/traffic_rules.cpp
)
target_link_libraries(game_content PUBLIC content content_validator bus play ui maps missions vehicle road engine
                      PRIVATE stopline_warnings)
