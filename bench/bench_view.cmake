target_link_libraries(bench_view PRIVATE varnex_view benchmark::benchmark)
