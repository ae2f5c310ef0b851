# Unit tests of the messages, configuration readers, keyword matcher and console routines.
add_executable(sndgio_messages_tests
  tests/messages_test.cpp
  tests/config_test.cpp
  tests/console_test.cpp
)
target_link_libraries(sndgio_messages_tests PRIVATE sndgio GTest::gtest_main)
gtest_discover_tests(sndgio_messages_tests)

# The prompts and pickers end to end: a demo program driven by the headless presenter.
add_executable(prompt_demo tests/prompt_demo.cpp)
target_link_libraries(prompt_demo PRIVATE sndgio)
add_executable(sndgio_prompt_tests tests/prompt_e2e_test.cpp)
target_link_libraries(sndgio_prompt_tests PRIVATE PNG::PNG GTest::gtest_main)
target_compile_definitions(sndgio_prompt_tests PRIVATE SND_BIN_DIR="${SND_BIN_DIR}")
add_dependencies(sndgio_prompt_tests prompt_demo)
gtest_discover_tests(sndgio_prompt_tests PROPERTIES TIMEOUT 120)
