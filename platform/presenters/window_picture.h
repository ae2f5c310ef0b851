// What the window shows besides the rendered screen: where the picture sits in the window, the
// text cursor and the mouse driver's pointer, drawn into the window's own copy of the picture.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace platform {

struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// Fits a picture into an area with its aspect kept: the largest whole multiple of its size
// that fits, or a fractional scale when even 1x does not fit; centred.
PictureRect fit_picture(int area_w, int area_h, int pic_w, int pic_h);

// A rectangle of picture pixels: columns x0 to x1 and rows y0 to y1, the ends excluded.
struct PixelArea {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const PixelArea&, const PixelArea&) = default;
};

// Where two pictures of w x h pixels differ: one area for each run of changed rows, as wide as
// the changes in those rows. Past max_areas runs, one area holding them all.
std::vector<PixelArea> changed_areas(std::span<const uint32_t> before,
                                     std::span<const uint32_t> after, int w, int h,
                                     size_t max_areas = 16);

// Copies an area of a picture into a target of 32-bit pixels (pitch pixels a row), scaled to the
// place r that fit_picture gave it (nearest pixel), and clipped to target_w x target_h. Returns
// the target rectangle written.
PictureRect scale_area(std::span<const uint32_t> picture, int pic_w, int pic_h,
                       const PictureRect& r, const PixelArea& area, uint32_t* target, int pitch,
                       int target_w, int target_h);

// Position in the picture of a point of the area, clamped to the picture.
void area_to_picture(const PictureRect& r, int pic_w, int pic_h, int ax, int ay, int& px, int& py);
// Position in the area of a picture pixel (its centre).
void picture_to_area(const PictureRect& r, int pic_w, int pic_h, int px, int py, int& ax, int& ay);

// Scan lines (first, last) of the text cursor in a cell cell_height lines high. The shape
// gives them for an 8-line cell (start in bits 8-12, end in bits 0-4); bit 13 hides it, as
// does a start below the end.
std::optional<std::pair<int, int>> cursor_lines(uint16_t shape, int cell_height);

// Fills scan lines first..last of the cell at (x, y) in a picture pic_w pixels wide.
void draw_cursor(std::span<uint32_t> picture, int pic_w, int pic_h, int x, int y, int cell_w,
                 std::pair<int, int> lines, uint32_t rgb);

// Draws the classic arrow pointer (white with a black edge) with its tip at (x, y), clipped.
void draw_pointer(std::span<uint32_t> picture, int pic_w, int pic_h, int x, int y);

}  // namespace platform
