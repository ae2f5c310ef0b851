// Reads PNG screenshots back for the checks of end-to-end tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testsupport {

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB, row by row
  uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
  // Pixels of a colour inside [x1, x2] x [y1, y2], clipped to the picture.
  int count(uint32_t colour, int x1, int y1, int x2, int y2) const;
  // Pixels inside [x1, x2] x [y1, y2] (clipped) where other differs; -1 when the sizes differ.
  int differing(const Image& other, int x1, int y1, int x2, int y2) const;
};

// The picture as RGB; an empty image (0 x 0) when the file cannot be read.
Image read_png(const std::filesystem::path& path);

}  // namespace testsupport
