// pcl2png IN.pcl OUT.png: the page a PCL colour raster stream prints, as a PNG picture.
#include <cstdio>
#include <cstring>
#include <fstream>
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
      "picture where the printer would place it. Exits with 1 and a message naming the byte\n"
      "offset when the stream holds anything else.\n",
      to);
  std::fputs(pcl::kAcceptedInput, to);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    usage(stdout);
    return 0;
  }
  if (argc != 3) {
    usage(stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pcl2png: %s: cannot be read\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> data;
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    data.insert(data.end(), chunk, chunk + in.gcount());
    if (data.size() > kMaxInput) {
      std::fprintf(stderr, "pcl2png: %s: larger than %zu bytes\n", argv[1], kMaxInput);
      return 1;
    }
  }
  if (in.bad()) {
    std::fprintf(stderr, "pcl2png: %s: read error\n", argv[1]);
    return 1;
  }
  std::string error;
  const auto page = pcl::render(data.data(), data.size(), error);
  if (!page) {
    std::fprintf(stderr, "pcl2png: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!pcl::write_png(argv[2], *page, error)) {
    std::fprintf(stderr, "pcl2png: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
