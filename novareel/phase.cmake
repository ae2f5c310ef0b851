# Echo phases and arrival angles (library echophase), its tests and its benchmark.
add_library(echophase STATIC phase.cpp)
target_include_directories(echophase PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(echophase PUBLIC sounding)

add_executable(phase_tests tests/phase_test.cpp tests/echo_physics_test.cpp)
target_link_libraries(phase_tests PRIVATE echophase GTest::gtest_main)
gtest_discover_tests(phase_tests)

if(SND_BENCH)
  find_package(benchmark QUIET)
endif()
if(TARGET benchmark::benchmark)
  add_executable(bench_phase bench_phase.cpp)
  target_link_libraries(bench_phase PRIVATE echophase benchmark::benchmark)
endif()
