# Unit tests of the messages, configuration readers, keyword matcher and console routines.
add_executable(sndgio_messages_tests
  tests/messages_test.cpp
  tests/config_test.cpp
  tests/console_test.cpp
)
target_link_libraries(sndgio_messages_tests PRIVATE sndgio GTest::gtest_main)
gtest_discover_tests(sndgio_messages_tests)
