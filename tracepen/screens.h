// The text-mode screens and the graphics set-up: the data-file choice, the font directory and
// font, the graphics mode and the help screen.
#pragma once

#include <optional>
#include <string>

namespace tracepen {

// Where the file choices of a run start: the FILE|DIR the program was given (its directory
// becomes the directory question's default), used up by the first choice.
struct ChoiceStart {
  std::string directory;  // ends in "/"; empty: DATADIR, else "./"
  std::optional<std::string> file;
  bool at_directory = false;  // the first choice skips the directory question
};

// Asks for the data directory and picks a file of it; nullopt when the directory question is
// abandoned. Esc in the file list asks for the directory again; an answer naming no directory
// says "No such directory: PATH" and asks again. A pending start file is chosen without a
// question, a pending start directory answers the first question.
std::optional<std::string> choose_data_file(ChoiceStart& start);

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
