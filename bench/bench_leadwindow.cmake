file(GLOB _leadwindow_qrc CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/resource/*.qrc)
target_sources(bench_leadwindow PRIVATE ${_leadwindow_qrc})
target_link_libraries(bench_leadwindow PRIVATE varnex_app)
set_target_properties(bench_leadwindow PROPERTIES AUTORCC ON)
