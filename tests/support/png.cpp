// PNG reading with libpng's simplified API (see png.h).
#include "png.h"

#include <png.h>

#include <algorithm>

namespace testsupport {

int Image::count(uint32_t colour, int x1, int y1, int x2, int y2) const {
  int n = 0;
  for (int y = std::max(y1, 0); y <= std::min(y2, height - 1); ++y)
    for (int x = std::max(x1, 0); x <= std::min(x2, width - 1); ++x) n += at(x, y) == colour;
  return n;
}

int Image::differing(const Image& other, int x1, int y1, int x2, int y2) const {
  if (other.width != width || other.height != height) return -1;
  int n = 0;
  for (int y = std::max(y1, 0); y <= std::min(y2, height - 1); ++y)
    for (int x = std::max(x1, 0); x <= std::min(x2, width - 1); ++x)
      n += at(x, y) != other.at(x, y);
  return n;
}

Image read_png(const std::filesystem::path& path) {
  Image img;
  png_image pi{};
  pi.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&pi, path.c_str())) return img;
  pi.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> data(PNG_IMAGE_SIZE(pi));
  if (!png_image_finish_read(&pi, nullptr, data.data(), 0, nullptr)) {
    png_image_free(&pi);
    return img;
  }
  img.width = int(pi.width);
  img.height = int(pi.height);
  img.rgb.reserve(data.size() / 3);
  for (size_t i = 0; i + 2 < data.size(); i += 3)
    img.rgb.push_back(uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2]);
  return img;
}

}  // namespace testsupport
