// Where this system's bitmap font files are installed by default.
#pragma once

#include <string>

namespace fonts {

// The folder of the .FON files of the fonts-wine package, with a trailing "/"; the programs
// offer it as the default answer of their font-directory question.
std::string default_font_directory();

}  // namespace fonts
