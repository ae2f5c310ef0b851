# Tests of the bitmap fonts and the printer port.
add_executable(font_tests tests/font_selection_test.cpp)
target_link_libraries(font_tests PRIVATE snd_fonts GTest::gtest_main)
gtest_discover_tests(font_tests)

add_executable(printer_tests tests/printer_destination_test.cpp)
target_link_libraries(printer_tests PRIVATE snd_printer GTest::gtest_main)
gtest_discover_tests(printer_tests)

# Graphics text on the screen model (skips itself while the model cannot draw).
add_executable(font_drawing_tests tests/font_drawing_test.cpp)
target_link_libraries(font_drawing_tests PRIVATE platform GTest::gtest_main)
gtest_discover_tests(font_drawing_tests)

add_executable(printer_port_tests tests/printer_port_test.cpp)
target_link_libraries(printer_port_tests PRIVATE platform GTest::gtest_main)
gtest_discover_tests(printer_port_tests)
