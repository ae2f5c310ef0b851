// The --help and --version arguments a program answers before it starts its screen.
#pragma once

#include <cstdio>

namespace snd {

// Looks through the arguments for the first --help or --version and writes `usage` or the
// `version` line to `out`; true when one was answered (the program then ends with 0). Other
// arguments are passed over.
bool answer_info_option(int argc, const char* const* argv, const char* usage, const char* version,
                        std::FILE* out = stdout);

}  // namespace snd
