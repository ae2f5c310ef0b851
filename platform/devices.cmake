list(APPEND PLATFORM_SOURCES fonts.cpp printer.cpp)
