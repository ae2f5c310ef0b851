// sndscale: automatic scaling of ionograms into CSV, JSON or SAOXML.
#include <cstdio>

#include "options.h"
#include "run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto options = sndscale::parse_options(args, error);
  if (!options) {
    std::fprintf(stderr, "sndscale: %s\n%s\n", error.c_str(),
                 "Try 'sndscale --help' for more information.");
    return 2;
  }
  if (options->help) {
    std::printf("%s\n", sndscale::kHelp);
    return 0;
  }
  if (options->version) {
    std::printf("sndscale %s\n", SND_SUITE_VERSION);
    return 0;
  }
  return sndscale::run(*options, stderr);
}
