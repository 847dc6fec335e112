target_link_libraries(bench_craft PRIVATE varnex_craft benchmark::benchmark)
