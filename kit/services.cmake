# The kit's services beside the hub.
target_sources(kit PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/kit_registration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vantu_android_permissions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vantu_build_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vantu_loading_scene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vantu_local_notification.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vantu_rate_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vantu_rec_game_play.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vantu_social.cpp
)
