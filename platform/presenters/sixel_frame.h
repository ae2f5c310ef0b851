// The terminal presenter's graphics picture: the 640 x 480 16-colour frame as sixel images, at
// a whole scale, placed on the terminal's cell grid, sent again only for the rows of cells whose
// pixels changed. Pure byte production, no terminal I/O.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace platform {

// What is known of the terminal's pixels.
struct SixelGeometry {
  int cols = 80, rows = 25;    // text cells
  int cell_w = 0, cell_h = 0;  // pixels of one cell
  int max_w = 0, max_h = 0;    // largest sixel image the terminal takes, 0: no limit known
};

// Where the picture goes: scale, top-left text cell (from 0) and its pixel position in the
// terminal's text area.
struct SixelPlacement {
  int scale = 1;
  int col = 0, row = 0;
  int x = 0, y = 0;
  int cell_w = 0, cell_h = 0;
  friend bool operator==(const SixelPlacement&, const SixelPlacement&) = default;
};

// The largest whole scale of the 640 x 480 picture that fits the text area (with the last row
// kept free: a sixel image reaching into it scrolls the screen) and the image size limit,
// centred to the cell; nullopt when even 1x does not fit or the cell size is unknown.
std::optional<SixelPlacement> place_sixel(const SixelGeometry& g);

// Sixel colour definitions (percent RGB) of the palette as a terminal is told them.
std::string sixel_palette(const std::array<Rgb6, 16>& palette);

// Appends one sixel image (DCS ... ST) of source rows [first_row, last_row] of an indexed frame
// width pixels wide (indices 0-15, others taken as 0), every pixel scale x scale, rows
// device_rows high from the first (device rows beyond the source are left transparent).
// Zero bits are transparent, so the image paints exactly its own pixels.
void encode_sixel(std::span<const uint8_t> pixels, int width, int first_device_row, int device_rows,
                  int scale, const std::string& palette, std::string& out);

// Where an SGR mouse report (x, y from 1, in pixels or in cells of cell_w x cell_h) falls on
// the screen: a pixel of the 640 x 480 picture when graphics show at the placement, else the
// top-left display pixel of the text cell (screen cells of screen_cell_w x screen_cell_h,
// display_w x display_h in all). Clamped to the picture or the display.
struct ScreenPoint {
  int x = 0, y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};
ScreenPoint sgr_mouse_point(int x, int y, bool pixels, int cell_w, int cell_h,
                            const SixelPlacement* graphics, int screen_cell_w, int screen_cell_h,
                            int display_w, int display_h);

class SixelFrame {
 public:
  // The bytes that bring the terminal from the frame it shows to s (a graphics screen): cursor
  // moves and sixel images of the rows of cells that changed; all of it after invalidate(), a
  // new placement or a palette change. Empty when nothing changed.
  std::string update(const Screen& s, const SixelPlacement& p);
  void invalidate() { shown_.clear(); }

 private:
  std::vector<uint8_t> shown_;  // the frame as last sent, empty: unknown
  std::array<Rgb6, 16> palette_{};
  SixelPlacement placement_;
};

}  // namespace platform
