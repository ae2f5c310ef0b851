// sndsynth: writes a directory of realistic sample sounding files (and damaged ones) for trying
// the viewers and for the tests.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "catalog.h"

namespace {

void usage(std::FILE* out) {
  std::fputs(
      "usage: sndsynth [-h | --help | --version] DIR\n"
      "Writes sample sounding files into DIR (created when needed): I-mode log and linear\n"
      "sweeps at three sites, B-, IF-, P- and K-mode soundings, a gains-ratio calibration,\n"
      "damaged files for every reader warning and two files that are not soundings.\n"
      "The files are the same on every run. Prints the files written, one line each.\n"
      "Exit status: 0 written, 1 the directory or a file cannot be written, 2 bad arguments.\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    usage(stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("sndsynth " SND_SUITE_VERSION);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
    if (argc > 1 && argv[1][0] == '-')
      std::fprintf(stderr, "sndsynth: unknown option '%s'\n", argv[1]);
    usage(stderr);
    return 2;
  }
  const std::filesystem::path dir(argv[1]);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    std::fprintf(stderr, "sndsynth: cannot create directory %s\n", argv[1]);
    return 1;
  }
  for (const auto& f : sndsynth::build_samples()) {
    const auto path = dir / f.name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(f.bytes.data()),
              static_cast<std::streamsize>(f.bytes.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "sndsynth: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%-12s %8zu  %s\n", f.name.c_str(), f.bytes.size(), f.description.c_str());
  }
  return 0;
}
