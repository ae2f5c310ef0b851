// pcl2png IN.pcl OUT.png: the page a PCL colour raster stream prints, as a PNG picture.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "pcl_page.h"
#include "png_file.h"

namespace {

constexpr size_t kMaxInput = size_t(256) << 20;  // far more than any page of raster

void usage(FILE* to) {
  std::fputs(
      "Usage: pcl2png IN.pcl OUT.png\n"
      "Writes the A4 page a PCL colour raster stream prints as an RGB PNG picture, each\n"
      "picture where the printer would place it. IN '-' reads standard input, OUT '-' writes\n"
      "standard output. OUT is written whole or not at all: a failed write (a full disk)\n"
      "leaves OUT as it was and says why.\n"
      "Exit status: 0 written; 1 the stream holds anything else (the message names the byte\n"
      "offset) or the picture cannot be read or written; 2 bad arguments.\n",
      to);
  std::fputs(pcl::kAcceptedInput, to);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    usage(stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("pcl2png %s\n", SND_SUITE_VERSION);
    return 0;
  }
  if (argc != 3) {
    usage(stderr);
    return 2;
  }
  // A write beyond the file size limit fails with its reason instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  const bool from_stdin = std::strcmp(argv[1], "-") == 0;
  const char* in_name = from_stdin ? "standard input" : argv[1];
  std::ifstream file;
  if (!from_stdin) {
    file.open(argv[1], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "pcl2png: %s: cannot be read\n", in_name);
      return 1;
    }
  }
  std::istream& in = from_stdin ? std::cin : file;
  std::vector<uint8_t> data;
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    data.insert(data.end(), chunk, chunk + in.gcount());
    if (data.size() > kMaxInput) {
      std::fprintf(stderr, "pcl2png: %s: larger than %zu bytes\n", in_name, kMaxInput);
      return 1;
    }
  }
  if (in.bad()) {
    std::fprintf(stderr, "pcl2png: %s: read error\n", in_name);
    return 1;
  }
  std::string error;
  const auto page = pcl::render(data.data(), data.size(), error);
  if (!page) {
    std::fprintf(stderr, "pcl2png: %s: %s\n", in_name, error.c_str());
    return 1;
  }
  if (!pcl::write_png(argv[2], *page, error)) {
    std::fprintf(stderr, "pcl2png: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
