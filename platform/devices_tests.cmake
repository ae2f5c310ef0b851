# Tests of the bitmap fonts and the printer port.
add_executable(font_tests tests/font_selection_test.cpp)
target_link_libraries(font_tests PRIVATE snd_fonts GTest::gtest_main)
gtest_discover_tests(font_tests)

add_executable(printer_tests tests/printer_destination_test.cpp)
target_link_libraries(printer_tests PRIVATE snd_printer GTest::gtest_main)
gtest_discover_tests(printer_tests)
