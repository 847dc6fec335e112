target_link_libraries(bench_plchooks PRIVATE varnex_plc benchmark::benchmark Qt5::Core)
