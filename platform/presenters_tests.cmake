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
