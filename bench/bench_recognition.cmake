target_link_libraries(bench_recognition PRIVATE varnex_vision simcamera)
target_include_directories(bench_recognition PRIVATE ${CMAKE_SOURCE_DIR}/sim/camera)
