# Tests of the screen model, console fonts, run time, headless script and DOS services.
add_executable(platform_core_tests
  tests/model_test.cpp
  tests/render_test.cpp
  tests/runtime_test.cpp
  tests/script_test.cpp)
target_link_libraries(platform_core_tests PRIVATE platform GTest::gtest_main)
gtest_discover_tests(platform_core_tests DISCOVERY_TIMEOUT 30)
