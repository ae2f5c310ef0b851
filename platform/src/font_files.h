// Finding font files: a directory and a file name with DOS wildcards, matched without regard
// to case ("*.FON" finds "coure.fon").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fonts {

// True when name matches the DOS wildcard pattern ('*' any run, '?' any one character, "*.*"
// everything), without regard to case.
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

// Paths of the regular files matching pattern ("dir/*.FON", "courb.FON"), sorted by name.
std::vector<std::string> find_font_files(const std::string& pattern);

}  // namespace fonts
