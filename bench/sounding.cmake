# Sounding library benchmarks: chain count of a 50 MB file, decoding and echo physics per echo.
if(TARGET echophase)
  add_executable(bench_sounding sounding_chain.cpp)
  target_link_libraries(bench_sounding PRIVATE sounding echophase benchmark::benchmark)
endif()
