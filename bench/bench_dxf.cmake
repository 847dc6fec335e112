target_link_libraries(bench_dxf PRIVATE varnex_document benchmark::benchmark)
