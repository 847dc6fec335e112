file(GLOB _openwindow_qrc CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/resource/*.qrc)
target_sources(bench_openwindow PRIVATE ${_openwindow_qrc})
target_link_libraries(bench_openwindow PRIVATE varnex_app)
set_target_properties(bench_openwindow PROPERTIES AUTORCC ON)
