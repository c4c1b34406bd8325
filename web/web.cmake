# The browser build (emcmake): the libraries come from scripts/web.sh's cache
# (STOPLINE_WEB_CACHE), header-only ones from the host's include folder through
# a folder of links, so the compiler sees no other host header.
set(cache ${STOPLINE_WEB_CACHE})
if(NOT cache OR NOT EXISTS ${cache}/sdl2-install/lib/libSDL2.a)
  message(FATAL_ERROR "the browser build is made by scripts/web.sh (STOPLINE_WEB_CACHE not set or not built)")
endif()

set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(dir glm nlohmann stb)
  if(NOT EXISTS ${host_headers}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${host_headers}/${dir} SYMBOLIC)
  endif()
endforeach()

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE ${cache}/sdl2-install/include/SDL2)
target_link_libraries(PkgConfig::SDL2 INTERFACE ${cache}/sdl2-install/lib/libSDL2.a)

# GL comes from the compiler's own headers and library; no loader is needed.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE ${STOPLINE_BULLET_SOURCE}/src)
target_link_libraries(PkgConfig::BULLET INTERFACE
  ${cache}/bullet/src/BulletDynamics/libBulletDynamics.a
  ${cache}/bullet/src/BulletCollision/libBulletCollision.a
  ${cache}/bullet/src/LinearMath/libLinearMath.a)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${host_headers})
include_directories(SYSTEM ${host_headers})
set(STB_INCLUDE_DIR ${host_headers}/stb)
add_library(Threads::Threads INTERFACE IMPORTED)

# C++20 names the compiler's library does not have yet.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)

# Exceptions are part of the code's error handling (scene files, settings).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# Linked into the page by the stopline target (app/) through this function.
function(stopline_web_executable target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=268435456
    -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,callMain,addRunDependency,removeRunDependency
    -sINVOKE_RUN=1 -sEXIT_RUNTIME=0
    --js-library ${CMAKE_SOURCE_DIR}/web/library.js -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=stopline_page_support
    "SHELL:--preload-file ${STOPLINE_WEB_DATA}@/data")
  # Relinked when the page's functions or the game's data change.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library.js
               ${STOPLINE_WEB_DATA}/scenes/GameScene.json)
  # The game's libraries alone, which need no data: scripts/web.sh --prepare builds them ahead.
  add_custom_target(${target}_libraries)
  get_target_property(libs ${target} LINK_LIBRARIES)
  foreach(lib ${libs})
    if(TARGET ${lib})
      get_target_property(type ${lib} TYPE)
      get_target_property(imported ${lib} IMPORTED)
      if(type STREQUAL "STATIC_LIBRARY" AND NOT imported)
        add_dependencies(${target}_libraries ${lib})
      endif()
    endif()
  endforeach()
endfunction()
