# Checks every quoted include of the layers' sources against the table in
# layers.cmake, and says which include reaches where it may not:
#   cmake -DZEMTA_SOURCE_DIR=<source tree> -P cmake/check_layers.cmake
# The build runs it before it compiles anything (the zemta_layer_check
# target). The include roots stop such an include too, with the compiler's
# "No such file"; this check says why.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)
if(NOT ZEMTA_SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DZEMTA_SOURCE_DIR=<source tree> -P check_layers.cmake")
endif()

# "a", "a and b", "a, b and c".
function(zemta_spoken_list out)
  set(items ${ARGN})
  list(LENGTH items count)
  if(count EQUAL 0)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  list(POP_BACK items last)
  if(items)
    list(JOIN items ", " text)
    set(text "${text} and ${last}")
  else()
    set(text "${last}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(problems 0)

# The table itself: every folder a layer may include is a layer, and what
# that one may include the first may too.
foreach(layer ${ZEMTA_LAYERS})
  foreach(allowed ${ZEMTA_LAYER_${layer}})
    if(NOT allowed IN_LIST ZEMTA_LAYERS)
      message(NOTICE "layers.cmake: ${layer} may include ${allowed}, which is no layer")
      math(EXPR problems "${problems} + 1")
      continue()
    endif()
    foreach(further ${ZEMTA_LAYER_${allowed}})
      if(NOT further IN_LIST ZEMTA_LAYER_${layer})
        message(NOTICE "layers.cmake: ${layer} may include ${allowed}, whose headers include ${further}, "
                       "which ${layer} may not")
        math(EXPR problems "${problems} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

# Every source of every layer, main.cpp with app.
foreach(layer ${ZEMTA_LAYERS})
  file(GLOB files RELATIVE ${ZEMTA_SOURCE_DIR}
       ${ZEMTA_SOURCE_DIR}/${layer}/*.h ${ZEMTA_SOURCE_DIR}/${layer}/*.cpp ${ZEMTA_SOURCE_DIR}/${layer}/*.inc)
  if(layer STREQUAL "app" AND EXISTS ${ZEMTA_SOURCE_DIR}/main.cpp)
    list(APPEND files main.cpp)
  endif()
  set(others ${ZEMTA_LAYER_${layer}})
  list(REMOVE_ITEM others ${layer})
  zemta_spoken_list(others_text ${others})
  if(others_text STREQUAL "")
    set(rule "${layer} may include no other folder")
  else()
    set(rule "${layer} may include only ${others_text}")
  endif()
  foreach(file ${files})
    file(STRINGS ${ZEMTA_SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      if(header MATCHES "^\\.\\./")
        message(NOTICE "${file} includes ${header}: an include names its folder, not a way up to it")
        math(EXPR problems "${problems} + 1")
      elseif(header MATCHES "^([^/]+)/")
        set(folder ${CMAKE_MATCH_1})
        if(NOT folder IN_LIST ZEMTA_LAYER_${layer})
          message(NOTICE "${file} includes ${header}: ${rule}")
          math(EXPR problems "${problems} + 1")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems GREATER 0)
  message(FATAL_ERROR "${problems} include(s) against the layers (cmake/layers.cmake)")
endif()
