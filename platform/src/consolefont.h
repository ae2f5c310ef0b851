// Console cell glyphs of code page 437 from the VGA PSF fonts (8 x 8, 8 x 14, 8 x 16).
#pragma once

#include <cstdint>
#include <string>

namespace platform::consolefont {

// Fills rows[0..height) with the glyph of ch for a cell height of 8, 14 or 16 (bit 7 the left
// pixel). A glyph the font of that height lacks is scaled from another size; without any font it
// is a box (a blank stays blank).
void glyph(uint8_t ch, int height, uint8_t* rows);

// Directory of the Uni2-VGA*.psf.gz files (default /usr/share/consolefonts); drops loaded fonts.
void set_font_dir(const std::string& dir);

}  // namespace platform::consolefont
