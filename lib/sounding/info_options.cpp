// The --help and --version arguments (see info_options.h).
#include "info_options.h"

#include <string_view>

namespace snd {

bool answer_info_option(int argc, const char* const* argv, const char* usage, const char* version,
                        std::FILE* out) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::fputs(usage, out);
      return true;
    }
    if (arg == "--version") {
      std::fputs(version, out);
      std::fputc('\n', out);
      return true;
    }
  }
  return false;
}

}  // namespace snd
