set(SNDGIO_SOURCES "")
include(sndgio_messages.cmake)  # messages, console routines, prompts and pickers
include(sndgio_windows.cmake)   # text windows and input poll
add_library(sndgio STATIC ${SNDGIO_SOURCES})
target_include_directories(sndgio PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(sndgio PUBLIC platform sounding)
include(sndgio_messages_tests.cmake)
include(sndgio_windows_tests.cmake)
