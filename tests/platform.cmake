# End-to-end tests of the platform: a small windowed program driven by a headless script.
add_executable(platform_demo demo/platform_demo.cpp)
target_link_libraries(platform_demo PRIVATE sndgio)

add_executable(platform_demo_tests demo/platform_demo_test.cpp)
target_link_libraries(platform_demo_tests PRIVATE PNG::PNG GTest::gtest_main)
target_compile_definitions(platform_demo_tests PRIVATE SND_BIN_DIR="${SND_BIN_DIR}")
add_dependencies(platform_demo_tests platform_demo)
gtest_discover_tests(platform_demo_tests DISCOVERY_TIMEOUT 30)

# Processor time of idle waits and the cost of key checks (run by hand).
add_executable(idle_probe demo/idle_probe.cpp)
target_link_libraries(idle_probe PRIVATE sndgio)
