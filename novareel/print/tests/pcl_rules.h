// The bytes a print must send, built straight from the printing rules (sequences, palettes,
// colour map, dither, bit packing), independently of the printing module.
#pragma once

#include <array>
#include <functional>
#include <string>

namespace print_rules {

// A screen colour at (x, y) of the 640 x 480 screen.
using ScreenColours = std::function<int(int x, int y)>;

using Palette = std::array<std::array<int, 3>, 16>;
extern const Palette kHalfSize;
extern const Palette kEightColour;
extern const std::array<int, 16> kSmallMap;
extern const int kDither[16][3][3];

std::string sequence(const char* format, int value);
std::string palette(const Palette& p, int planes);
// The plain raster of 640 x 480 dots, colours through map when given.
std::string plain_raster(const ScreenColours& screen, const std::array<int, 16>* map);
// The quarter-turned raster with 3 x 3 dots per pixel.
std::string rotated_raster(const ScreenColours& screen);

// What F5, F6 and one F7 (at the left or the right) send.
std::string half_size_print(const ScreenColours& screen);
std::string full_page_print(const ScreenColours& screen);
std::string small_print(const ScreenColours& screen, bool at_left);

}  // namespace print_rules
