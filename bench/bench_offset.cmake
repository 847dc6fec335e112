find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
target_link_libraries(bench_offset PRIVATE varnex_geometry benchmark::benchmark PkgConfig::BENCH_POLYCLIPPING)
# The engine as it stood before its input cleaning and micro-geometry checks,
# each source compiled under the namespace before.
file(GLOB _offset_before CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/offset_before/unit_*.cpp)
target_sources(bench_offset PRIVATE ${_offset_before} ${CMAKE_CURRENT_SOURCE_DIR}/offset_before/beforeoffset.cpp)
target_include_directories(bench_offset PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# The engine as it stood at commit 42b058d (the reference of the speed goal on
# the contours with arcs and the small offsets), under the namespace at42b058d.
file(GLOB _offset_42b058d CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/offset_42b058d/unit_*.cpp)
target_sources(bench_offset PRIVATE ${_offset_42b058d} ${CMAKE_CURRENT_SOURCE_DIR}/offset_42b058d/at42b058d.cpp)
