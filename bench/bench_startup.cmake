target_link_libraries(bench_startup PRIVATE Qt5::Core)
if(TARGET varnex)
  add_dependencies(bench_startup varnex)
endif()
