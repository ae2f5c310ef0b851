# Bitmap fonts (FreeType) and the printer port. The pieces that need no screen are libraries of
# their own, so their tests link without the rest of the platform.
add_library(snd_fonts STATIC font_options.cpp font_files.cpp font_registry.cpp font_paths.cpp)
target_include_directories(snd_fonts PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(snd_fonts PUBLIC Freetype::Freetype)

add_library(snd_printer STATIC printer_destination.cpp)
target_include_directories(snd_printer PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

list(APPEND PLATFORM_SOURCES fonts.cpp printer.cpp)
list(APPEND PLATFORM_LIBS snd_fonts snd_printer)
