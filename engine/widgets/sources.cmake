# Widgets: canvases, layout, images, text, controls, the GUI pass.
list(APPEND ENGINE_SOURCES
  widgets/canvas.cpp
  widgets/font.cpp
  widgets/graphic.cpp
  widgets/gui.cpp
  widgets/image.cpp
  widgets/layout_rect.cpp
  widgets/on_screen_controls.cpp
  widgets/scroll_strip.cpp
  widgets/selectable.cpp
  widgets/text.cpp
  widgets/widget_registration.cpp
  widgets/widget_system.cpp
  widgets/world_text.cpp
)
list(APPEND ENGINE_LIBS PkgConfig::SDL2)

# The UI font goes into the data folder with the build.
set(STOPLINE_UI_FONT_SRC /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(STOPLINE_UI_FONT ${STOPLINE_DATA_DIR}/fonts/DejaVuSans.ttf)
add_custom_command(OUTPUT ${STOPLINE_UI_FONT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${STOPLINE_DATA_DIR}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${STOPLINE_UI_FONT_SRC} ${STOPLINE_UI_FONT}
  DEPENDS ${STOPLINE_UI_FONT_SRC}
  COMMENT "Copying the UI font into the data folder")
# Listed as a source so the engine (and whatever links it) waits for the copy.
list(APPEND ENGINE_SOURCES ${STOPLINE_UI_FONT})
