find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
target_link_libraries(bench_offset PRIVATE varnex_geometry benchmark::benchmark PkgConfig::BENCH_POLYCLIPPING)
# The engine as it stood before its input cleaning and micro-geometry checks,
# each source compiled under the namespace before.
file(GLOB _offset_before CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/offset_before/unit_*.cpp)
target_sources(bench_offset PRIVATE ${_offset_before} ${CMAKE_CURRENT_SOURCE_DIR}/offset_before/beforeoffset.cpp)
target_include_directories(bench_offset PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
