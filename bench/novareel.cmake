# novareel benchmarks: the Spotgrid map of a typical sounding, per colour parameter.
if(TARGET nr_map)
  add_executable(bench_novareel_map novareel_map.cpp)
  target_link_libraries(bench_novareel_map PRIVATE nr_map benchmark::benchmark)
endif()
