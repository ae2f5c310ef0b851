// Writes 0x00RRGGBB pixels as an 8-bit RGB PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Returns false (with error set) when the file cannot be written.
bool write_png(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels,
               std::string& error);

// Renders the screen as shown (blinking text on) and writes it as a PNG.
struct Screen;
bool write_screenshot(const std::string& path, const Screen& s, std::string& error);

// The screen's text cells as UTF-8, one line per row, one character per cell.
std::string screen_text(const Screen& s);

}  // namespace platform
