# snddump benchmarks: the echo CSV of a large sounding.
if(TARGET snddump_lib)
  add_executable(bench_snddump snddump_echoes.cpp)
  target_link_libraries(bench_snddump PRIVATE snddump_lib benchmark::benchmark)
endif()
