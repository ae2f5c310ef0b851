// Where this system's bitmap font files and their stand-ins are installed by default.
#pragma once

#include <string>
#include <vector>

namespace fonts {

// The folder of the .FON files of the fonts-wine package, with a trailing "/"; the programs
// offer it as the default answer of their font-directory question.
std::string default_font_directory();

// The folders of Debian's xfonts-75dpi and xfonts-100dpi packages, with a trailing "/".
std::vector<std::string> stand_in_font_directories();

}  // namespace fonts
