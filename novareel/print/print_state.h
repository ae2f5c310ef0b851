// State the printing routines share within the module: the current palette and the colour map
// of the small print.
#pragma once

#include <array>
#include <cstdint>

#include "print.h"

namespace nr::printing {

// The last palette sent other than the eight-colour one (the half-size palette at first).
const PrinterPalette& current_palette();
// Makes map the colour map of the plain raster of the small print.
void set_colour_map(const std::array<uint8_t, 16>& map);
const std::array<uint8_t, 16>& colour_map();

}  // namespace nr::printing
