# The layers, as the build enforces them (the table is cmake/layers.cmake).
#
# No target has the source tree on its include path. Each layer gets an
# include root in the build tree instead, holding a link to each folder the
# layer may include and nothing else, and its library, its program and its
# probes compile with that root alone: an include of a folder the layer may
# not use finds no file, and the compile stops. Before anything compiles,
# the zemta_layer_check target runs cmake/check_layers.cmake over the same
# table, which says which include of which file is against the layers.
# (main.cpp, at the top of the tree, would find any folder beside it; the
# check covers it.)
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

set(ZEMTA_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layer-include)

# The include root named `name`, linking to the folders given.
function(zemta_make_include_root name)
  set(root ${ZEMTA_LAYER_ROOTS}/${name})
  file(MAKE_DIRECTORY ${root})
  # Links the table no longer has are removed (the links only, never what
  # they point to).
  file(GLOB old LIST_DIRECTORIES true ${root}/*)
  if(old)
    file(REMOVE ${old})
  endif()
  foreach(folder ${ARGN})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
endfunction()

foreach(layer ${ZEMTA_LAYERS})
  zemta_make_include_root(${layer} ${ZEMTA_LAYER_${layer}})
endforeach()
# The tests may include every folder.
zemta_make_include_root(tests ${ZEMTA_LAYERS})

# Every file the check reads; a new one makes CMake configure again.
set(checked ${CMAKE_SOURCE_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/layers.cmake
            ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
foreach(layer ${ZEMTA_LAYERS})
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${layer}/*.h ${CMAKE_SOURCE_DIR}/${layer}/*.cpp
                                    ${CMAKE_SOURCE_DIR}/${layer}/*.inc)
  list(APPEND checked ${files})
endforeach()
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/layers.checked
  COMMAND ${CMAKE_COMMAND} -DZEMTA_SOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/layers.checked
  DEPENDS ${checked}
  COMMENT "Checking the includes against the layers"
  VERBATIM)
add_custom_target(zemta_layer_check DEPENDS ${CMAKE_BINARY_DIR}/layers.checked)

# `target` compiles with the include root of `layer` ("tests" for the
# tests), after the check.
function(zemta_layer_includes target layer)
  if(NOT EXISTS ${ZEMTA_LAYER_ROOTS}/${layer})
    message(FATAL_ERROR "no include root for ${layer}: the layers are ${ZEMTA_LAYERS}")
  endif()
  target_include_directories(${target} PRIVATE ${ZEMTA_LAYER_ROOTS}/${layer})
  add_dependencies(${target} zemta_layer_check)
endfunction()

# The library zemta_LAYER of every .cpp in the layer's folder but those
# named after EXCLUDE (a program's main source, say).
function(zemta_layer_library layer)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCLUDE")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${layer}/*.cpp)
  foreach(excluded ${arg_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${layer}/${excluded})
  endforeach()
  add_library(zemta_${layer} STATIC ${sources})
  zemta_layer_includes(zemta_${layer} ${layer})
endfunction()
