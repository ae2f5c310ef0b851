# Screen model, DOS services, headless presenter and the console cell fonts.
list(APPEND PLATFORM_SOURCES core_stubs.cpp)
