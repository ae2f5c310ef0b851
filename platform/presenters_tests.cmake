# Tests of the window and terminal presenters: key tables, picture placement and overlays,
# terminal frames; end to end in a real window (Xvfb) and a real terminal (tmux).
add_executable(presenter_tests
  tests/keymap_tests.cpp
  tests/terminal_frame_tests.cpp
  tests/window_picture_tests.cpp)
target_link_libraries(presenter_tests PRIVATE platform GTest::gtest_main)
gtest_discover_tests(presenter_tests)

# A small program that shows text and graphics screens, keys and the mouse.
add_executable(presenter_demo tests/window_demo.cpp)
target_link_libraries(presenter_demo PRIVATE platform)

# The window presenter on a display: skips without one; the end-to-end script runs it on Xvfb.
add_executable(presenter_window_tests tests/window_presenter_tests.cpp)
target_link_libraries(presenter_window_tests PRIVATE platform GTest::gtest_main)
gtest_discover_tests(presenter_window_tests)

# Closes a window as a window manager's close button does, for the end-to-end test.
find_package(X11 QUIET)
if(X11_FOUND)
  add_executable(window_close_request tests/window_close_request.cpp)
  target_include_directories(window_close_request PRIVATE ${X11_INCLUDE_DIR})
  target_link_libraries(window_close_request PRIVATE ${X11_LIBRARIES})
endif()

add_test(NAME presenter_window_e2e
         COMMAND ${PROJECT_SOURCE_DIR}/tests/real/window_e2e.sh ${SND_BIN_DIR})
set_tests_properties(presenter_window_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)

add_test(NAME presenter_terminal_e2e
         COMMAND ${PROJECT_SOURCE_DIR}/tests/real/terminal_e2e.sh ${SND_BIN_DIR})
set_tests_properties(presenter_terminal_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
