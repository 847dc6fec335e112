target_link_libraries(bench_report PRIVATE varnex_cutting Qt5::Test)
