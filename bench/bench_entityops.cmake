find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_OPS_POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
find_library(BENCH_OPS_GMP gmp REQUIRED)
find_library(BENCH_OPS_MPFR mpfr REQUIRED)
target_include_directories(bench_entityops PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(bench_entityops PRIVATE varnex_entity benchmark::benchmark PkgConfig::BENCH_OPS_POLYCLIPPING
                      ${BENCH_OPS_MPFR} ${BENCH_OPS_GMP})
