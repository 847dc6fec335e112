target_link_libraries(bench_cutjob PRIVATE varnex_cutting motcard_client Qt5::Test)
