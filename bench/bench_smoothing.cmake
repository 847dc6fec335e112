target_link_libraries(bench_smoothing PRIVATE varnex_geometry Qt5::Gui)
