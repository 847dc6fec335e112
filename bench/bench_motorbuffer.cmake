target_link_libraries(bench_motorbuffer PRIVATE varnex_motion benchmark::benchmark Qt5::Core)
