// What the printing routines share within the module: the status reduction, the current
// palette and the colour map of the small print.
#pragma once

#include <array>
#include <cstdint>

#include "print.h"

namespace nr::printing {

// The BIOS status byte with only its problem bits, the selected bit turned into "not selected".
inline int16_t reduce_status(int bios_status) {
  return int16_t((bios_status & 0x3F) ^ 0x10);
}

// The last palette sent other than the eight-colour one (the half-size palette at first).
const PrinterPalette& current_palette();
// Makes map the colour map of the plain raster of the small print.
void set_colour_map(const std::array<uint8_t, 16>& map);
const std::array<uint8_t, 16>& colour_map();

}  // namespace nr::printing
