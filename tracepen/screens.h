// The text-mode screens and the graphics set-up: the data-file choice, the font directory and
// font, the graphics mode and the help screen.
#pragma once

#include <optional>
#include <string>

namespace tracepen {

// Asks for the data directory and picks a file of it; nullopt when the directory question is
// abandoned. Esc in the file list asks for the directory again.
std::optional<std::string> choose_data_file();

// The directory the font question offers when FONTS is not set.
std::string default_font_directory();

// The font file path for a directory: a "/" between them unless the directory ends with one.
std::string font_path(const std::string& directory);

// Finds the font directory (once per run), registers the font and selects the plot font.
// Ends with the fatal report when the question is abandoned or no font can be used.
void prepare_fonts();

// Sets the graphics mode with the most text rows; the fatal report when it cannot be set.
void set_graphics_mode();

// The help screen in text mode; returns after a key.
void show_help();

}  // namespace tracepen
