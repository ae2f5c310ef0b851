# Numbered text windows, windowed printf and the keyboard and mouse poll.
list(APPEND SNDGIO_SOURCES windows.cpp input.cpp)
