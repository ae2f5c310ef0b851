// Placement of the picture in the window, the text cursor and the arrow pointer.
#include "window_picture.h"

#include <algorithm>

namespace platform {

PictureRect fit_picture(int area_w, int area_h, int pic_w, int pic_h) {
  if (area_w <= 0 || area_h <= 0 || pic_w <= 0 || pic_h <= 0) return {};
  PictureRect r;
  const int whole = std::min(area_w / pic_w, area_h / pic_h);
  if (whole >= 1) {
    r.w = pic_w * whole;
    r.h = pic_h * whole;
  } else if (static_cast<int64_t>(area_w) * pic_h <= static_cast<int64_t>(area_h) * pic_w) {
    r.w = area_w;
    r.h = std::max(1, static_cast<int>(static_cast<int64_t>(area_w) * pic_h / pic_w));
  } else {
    r.h = area_h;
    r.w = std::max(1, static_cast<int>(static_cast<int64_t>(area_h) * pic_w / pic_h));
  }
  r.x = (area_w - r.w) / 2;
  r.y = (area_h - r.h) / 2;
  return r;
}

void area_to_picture(const PictureRect& r, int pic_w, int pic_h, int ax, int ay, int& px, int& py) {
  if (r.w <= 0 || r.h <= 0) {
    px = py = 0;
    return;
  }
  const int64_t dx = static_cast<int64_t>(ax - r.x) * pic_w;
  const int64_t dy = static_cast<int64_t>(ay - r.y) * pic_h;
  // Floor division, so points left of or above the picture clamp to 0.
  px = static_cast<int>(dx >= 0 ? dx / r.w : -((-dx + r.w - 1) / r.w));
  py = static_cast<int>(dy >= 0 ? dy / r.h : -((-dy + r.h - 1) / r.h));
  px = std::clamp(px, 0, pic_w - 1);
  py = std::clamp(py, 0, pic_h - 1);
}

void picture_to_area(const PictureRect& r, int pic_w, int pic_h, int px, int py, int& ax, int& ay) {
  if (pic_w <= 0 || pic_h <= 0) {
    ax = r.x;
    ay = r.y;
    return;
  }
  ax = r.x + static_cast<int>((static_cast<int64_t>(px) * 2 + 1) * r.w / (2 * pic_w));
  ay = r.y + static_cast<int>((static_cast<int64_t>(py) * 2 + 1) * r.h / (2 * pic_h));
}

std::optional<std::pair<int, int>> cursor_lines(uint16_t shape, int cell_height) {
  if ((shape & 0x2000) || cell_height <= 0) return std::nullopt;
  const int start = (shape >> 8) & 0x1F;
  const int end = shape & 0x1F;
  if (start > end) return std::nullopt;
  const int first = std::min(start * cell_height / 8, cell_height - 1);
  const int last = std::clamp((end + 1) * cell_height / 8 - 1, first, cell_height - 1);
  return std::pair{first, last};
}

void draw_cursor(std::span<uint32_t> picture, int pic_w, int pic_h, int x, int y, int cell_w,
                 std::pair<int, int> lines, uint32_t rgb) {
  for (int line = lines.first; line <= lines.second; ++line) {
    const int py = y + line;
    if (py < 0 || py >= pic_h) continue;
    for (int px = std::max(x, 0); px < std::min(x + cell_w, pic_w); ++px) {
      const size_t i = static_cast<size_t>(py) * pic_w + px;
      if (i < picture.size()) picture[i] = rgb;
    }
  }
}

namespace {

// B black edge, W white body, anything else transparent.
constexpr const char* kArrow[] = {
    "B",        "BB",       "BWB",       "BWWB",       "BWWWB",       "BWWWWB",
    "BWWWWWB",  "BWWWWWWB", "BWWWWWWWB", "BWWWWWWWWB", "BWWWWWBBBBB", "BWWBWWB",
    "BWB BWWB", "BB  BWWB", "B    BWWB", "     BWWB",  "      BB",
};

}  // namespace

void draw_pointer(std::span<uint32_t> picture, int pic_w, int pic_h, int x, int y) {
  int row = 0;
  for (const char* line : kArrow) {
    const int py = y + row++;
    if (py < 0 || py >= pic_h) continue;
    for (int col = 0; line[col] != '\0'; ++col) {
      const int px = x + col;
      if (px < 0 || px >= pic_w || (line[col] != 'B' && line[col] != 'W')) continue;
      const size_t i = static_cast<size_t>(py) * pic_w + px;
      if (i < picture.size()) picture[i] = line[col] == 'W' ? 0xFFFFFFu : 0x000000u;
    }
  }
}

}  // namespace platform
