# The window (SDL2) and terminal (ncurses) presenters and their key tables.
list(APPEND PLATFORM_SOURCES
  keymap_sdl.cpp
  keymap_terminal.cpp
  terminal_frame.cpp
  terminal_presenter.cpp
  window_picture.cpp
  window_presenter.cpp)
# The curses headers, unless they are in the compiler's own search path (adding that breaks it).
set(_curses_includes ${CURSES_INCLUDE_DIRS})
list(REMOVE_ITEM _curses_includes /usr/include)
if(_curses_includes)
  set_source_files_properties(keymap_terminal.cpp terminal_presenter.cpp tests/keymap_tests.cpp
    PROPERTIES INCLUDE_DIRECTORIES "${_curses_includes}")
endif()
list(APPEND PLATFORM_LIBS PkgConfig::SDL2 ${CURSES_LIBRARIES})
# With Xlib at hand the window presenter quiets X errors while it takes its window down.
find_package(X11 QUIET)
if(X11_FOUND)
  list(APPEND PLATFORM_LIBS ${X11_LIBRARIES})
  set_property(SOURCE window_presenter.cpp APPEND PROPERTY COMPILE_DEFINITIONS SND_HAVE_X11=1)
endif()
