# The card library in front of the simulated card that adds the latency.
add_library(latencycard SHARED ${CMAKE_CURRENT_SOURCE_DIR}/latencycard/latencycard.cpp)
set_target_properties(latencycard PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
  CXX_VISIBILITY_PRESET hidden
  AUTOMOC OFF)
target_link_libraries(latencycard PRIVATE ${CMAKE_DL_LIBS} Threads::Threads)
add_dependencies(latencycard motcard)
target_link_libraries(bench_motionpoll PRIVATE varnex_motion Qt5::Test)
add_dependencies(bench_motionpoll latencycard)
