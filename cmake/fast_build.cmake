# The library headers nearly every unit reads (the JSON library, GLM, the standard library and,
# for the tests, GoogleTest) are precompiled once per tree and reused by every target, so each
# unit stops parsing them again. stopline_precompile_all() runs after the folders are added.
option(STOPLINE_PCH "Precompile the heavy library headers" ON)

# CI's builds keep line tables only: backtraces and sanitizer reports still name function, file and
# line, and the compiler spends a third less time than on full debug info.
option(STOPLINE_LINE_TABLES "Debug info as line tables only (-g1)" OFF)
if(STOPLINE_LINE_TABLES)
  add_compile_options(-g1)
endif()

set(STOPLINE_PCH_HEADERS
  <algorithm> <array> <cmath> <cstdint> <filesystem> <fstream> <functional> <map> <memory>
  <optional> <set> <sstream> <string> <unordered_map> <vector>
  <nlohmann/json.hpp>
  <glm/glm.hpp> <glm/gtc/matrix_transform.hpp> <glm/gtc/quaternion.hpp> <glm/gtc/type_ptr.hpp>)

# Every target with sources below DIR, depth first.
function(stopline_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    stopline_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Clang only: gcc 12 keeps no system-header status for code from a precompiled header, so its
# false -Warray-bounds on std::string's operator+ would break the warnings-as-errors build.
function(stopline_precompile_all)
  if(NOT STOPLINE_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  set(pch_dir ${CMAKE_BINARY_DIR}/pch)
  file(WRITE ${pch_dir}/empty.cpp "")
  # The donors: one for the game's code, one with GoogleTest for the tests. Their flags are the
  # tree's own (warnings, sanitizers), as the targets that reuse them have.
  # SDL's flags come along since every target has them through the engine (-D_REENTRANT).
  add_library(stopline_pch STATIC ${pch_dir}/empty.cpp)
  target_link_libraries(stopline_pch PRIVATE nlohmann_json::nlohmann_json PkgConfig::SDL2 stopline_warnings)
  target_precompile_headers(stopline_pch PRIVATE ${STOPLINE_PCH_HEADERS})
  set(test_donor "")
  if(NOT EMSCRIPTEN)
    find_package(GTest REQUIRED)
    set(test_donor stopline_test_pch)
    add_library(stopline_test_pch STATIC ${pch_dir}/empty.cpp)
    target_link_libraries(stopline_test_pch PRIVATE nlohmann_json::nlohmann_json PkgConfig::SDL2 GTest::gtest
                          GTest::gmock stopline_warnings)
    target_precompile_headers(stopline_test_pch PRIVATE ${STOPLINE_PCH_HEADERS} <gtest/gtest.h>)
  endif()

  stopline_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$" OR t MATCHES "^stopline(_test)?_pch$")
      continue()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(test_donor AND "GTest::gtest" IN_LIST libs)
      target_precompile_headers(${t} REUSE_FROM ${test_donor})
    else()
      target_precompile_headers(${t} REUSE_FROM stopline_pch)
    endif()
  endforeach()
endfunction()

# lld links the large debug executables (the tests, the sanitizer tree) several times faster.
if(NOT EMSCRIPTEN)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld STOPLINE_HAVE_LLD)
  if(STOPLINE_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# stopline_app_objects(VAR): the game's own units (app/*.cpp) that tests, benchmarks and fuzzers
# build in are compiled once per tree, each as an object library, instead of once for every
# executable that lists them. VAR holds the source list and is rewritten in place.
function(stopline_app_objects var)
  set(out "")
  foreach(src ${${var}})
    get_filename_component(abs ${src} ABSOLUTE)
    get_filename_component(dir ${abs} DIRECTORY)
    if(dir STREQUAL "${CMAKE_SOURCE_DIR}/app" AND TARGET stopline)
      get_filename_component(name ${abs} NAME_WE)
      if(NOT TARGET app_${name}_objects)
        add_library(app_${name}_objects OBJECT ${abs})
        target_link_libraries(app_${name}_objects PRIVATE $<TARGET_PROPERTY:stopline,LINK_LIBRARIES>)
      endif()
      list(APPEND out $<TARGET_OBJECTS:app_${name}_objects>)
    else()
      list(APPEND out ${src})
    endif()
  endforeach()
  set(${var} ${out} PARENT_SCOPE)
endfunction()
