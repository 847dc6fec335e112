# Helpers shared by every folder of the tree.

set(VARNEX_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# vx_library(<folder> [DEPS <targets...>])
# Builds src/<folder> into the library varnex_<folder> from every source file in
# the folder (sub-folders included). A folder without sources yet becomes an
# interface library so that the dependency graph stays the same.
# vx_record_library_edges(<target> <deps...>)
# Keeps the edges from a library of the program to the program's libraries it
# names (varnex_*), for vx_write_library_graph.
function(vx_record_library_edges target)
  foreach(_dep ${ARGN})
    if(_dep MATCHES "^varnex_")
      set_property(GLOBAL APPEND PROPERTY VARNEX_LIBRARY_EDGES "${target} ${_dep}")
    endif()
  endforeach()
endfunction()

# vx_write_library_graph(<file>)
# Writes the recorded edges, one "library dependency" a line; the test
# library_graph_acyclic checks that they form no cycle.
function(vx_write_library_graph file)
  get_property(_edges GLOBAL PROPERTY VARNEX_LIBRARY_EDGES)
  string(REPLACE ";" "\n" _text "${_edges}")
  file(WRITE ${file} "${_text}\n")
endfunction()

function(vx_library folder)
  cmake_parse_arguments(VX "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER _srcs EXCLUDE REGEX "/tools/")
  set(_impl ${_srcs})
  list(FILTER _impl INCLUDE REGEX "\\.(cpp|c)$")
  set(_target varnex_${folder})
  vx_record_library_edges(${_target} ${VX_DEPS})
  if(_impl)
    add_library(${_target} STATIC ${_srcs})
    target_include_directories(${_target} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_options(${_target} PRIVATE ${VARNEX_WARNINGS})
    target_link_libraries(${_target} PUBLIC ${VX_DEPS})
  else()
    add_library(${_target} INTERFACE)
    target_include_directories(${_target} INTERFACE ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${_target} INTERFACE ${VX_DEPS})
  endif()
endfunction()

# vx_tests(<folder> [LIBS <targets...>])
# Every tests/<folder>/test_*.cpp becomes one QtTest program tst_<folder>_<name>,
# registered with CTest under the label <folder>. Shared helpers of the folder
# (files not named test_*.cpp) are compiled into every program of the folder.
function(vx_tests folder)
  cmake_parse_arguments(VX "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  file(GLOB _helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER _helpers EXCLUDE REGEX "/test_[^/]*\\.cpp$")
  foreach(_t ${_tests})
    get_filename_component(_name ${_t} NAME_WE)
    string(REGEX REPLACE "^test_" "" _name ${_name})
    set(_exe tst_${folder}_${_name})
    add_executable(${_exe} ${_t} ${_helpers})
    target_compile_options(${_exe} PRIVATE ${VARNEX_WARNINGS})
    target_include_directories(${_exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${_exe} PRIVATE ${VX_LIBS} Qt5::Test)
    add_test(NAME ${_exe} COMMAND ${_exe})
    set_tests_properties(${_exe} PROPERTIES
      LABELS "${folder};${VX_LABELS}"
      TIMEOUT 600
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;VARNEX_TEST_BIN=${CMAKE_BINARY_DIR}/bin")
  endforeach()
endfunction()
