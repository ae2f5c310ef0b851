# Tests of the text windows and the input poll.
add_executable(sndgio_windows_tests tests/windows_test.cpp tests/input_test.cpp)
target_link_libraries(sndgio_windows_tests PRIVATE sndgio GTest::gtest_main)
gtest_discover_tests(sndgio_windows_tests DISCOVERY_TIMEOUT 30)
