target_link_libraries(bench_motcard PRIVATE motcard)
target_include_directories(bench_motcard PRIVATE ${CMAKE_SOURCE_DIR}/sim/motcard)
