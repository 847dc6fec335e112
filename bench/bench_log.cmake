target_link_libraries(bench_log PRIVATE varnex_log benchmark::benchmark Qt5::Core)
