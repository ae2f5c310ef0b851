// Renders a PCL colour raster stream (the kind the viewer's screen dumps write) as an A4 page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pcl {

// An A4 page at dots_per_inch, 0x00RRGGBB pixels row by row, white where nothing printed.
struct Page {
  int dots_per_inch = 90;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The page of a stream; nullopt with error naming what was refused and its byte offset.
std::optional<Page> render(const uint8_t* data, size_t size, std::string& error);

// RGB of a palette entry given as the printer's red, green and blue parameters (0 to 90).
uint32_t palette_rgb(int red, int green, int blue);

// What the reader accepts, for --help.
extern const char* const kAcceptedInput;

}  // namespace pcl
