// Placement of the picture in the window, the text cursor and the arrow pointer.
#include "window_picture.h"

#include <algorithm>

namespace platform {

PictureRect fit_picture(int area_w, int area_h, int pic_w, int pic_h) {
  if (area_w <= 0 || area_h <= 0 || pic_w <= 0 || pic_h <= 0) return {};
  PictureRect r;
  // Whole-number division gives the scale: a 320 x 200 picture in a 1000 x 700 area gets min(3, 3)
  // = 3, so it is 960 x 600 at (20, 50). A result of 0 means that even 1x does not fit.
  const int whole = std::min(area_w / pic_w, area_h / pic_h);
  if (whole >= 1) {
    r.w = pic_w * whole;
    r.h = pic_h * whole;
  } else if (static_cast<int64_t>(area_w) * pic_h <= static_cast<int64_t>(area_h) * pic_w) {
    // Width is the tighter limit. For 320 x 200 in 300 x 200, 300 * 200 is at most 200 * 320, so
    // the picture becomes 300 x 187. The products are 64-bit to avoid overflow, and the minimum of
    // 1 keeps a very flat picture from vanishing.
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

std::vector<PixelArea> changed_areas(std::span<const uint32_t> before,
                                     std::span<const uint32_t> after, int w, int h,
                                     size_t max_areas) {
  std::vector<PixelArea> areas;
  if (w <= 0 || h <= 0) return areas;
  const size_t need = static_cast<size_t>(w) * static_cast<size_t>(h);
  // With a buffer too short to compare, the whole picture counts as changed.
  if (before.size() < need || after.size() < need) return {{0, 0, w, h}};
  bool open = false;
  for (int y = 0; y < h; ++y) {
    const uint32_t* a = before.data() + static_cast<size_t>(y) * w;
    const uint32_t* b = after.data() + static_cast<size_t>(y) * w;
    int first = 0;
    while (first < w && a[first] == b[first]) ++first;
    // An unchanged row closes the run, so the next changed row starts a new area.
    if (first == w) {
      open = false;
      continue;
    }
    // Needs no bounds check: the row is known to differ at first, where the scan stops at the
    // latest.
    int last = w - 1;
    while (a[last] == b[last]) --last;
    if (!open) {
      areas.push_back({first, y, last + 1, y + 1});
      open = true;
    } else {
      PixelArea& run = areas.back();
      run.x0 = std::min(run.x0, first);
      run.x1 = std::max(run.x1, last + 1);
      run.y1 = y + 1;
    }
  }
  // Runs were added from top to bottom, so the front one already has the smallest y0 and the last
  // one visited leaves the largest y1; only the columns need min and max.
  if (areas.size() > max_areas) {
    PixelArea all = areas.front();
    for (const PixelArea& a : areas) {
      all.x0 = std::min(all.x0, a.x0);
      all.x1 = std::max(all.x1, a.x1);
      all.y1 = a.y1;
    }
    areas.assign(1, all);
  }
  return areas;
}

namespace {

// First target pixel (of a row or column) whose nearest picture pixel is at or after p.
int target_start(int p, int pic, int out) {
  // Division rounded up, the counterpart of the rounding down in scale_area, so neighbouring areas
  // meet without gap or overlap. With pic 320 and out 300, p = 100 gives 94: target pixel 94 shows
  // picture pixel 100, while 93 shows 99.
  return static_cast<int>((static_cast<int64_t>(p) * out + pic - 1) / pic);
}

}  // namespace

PictureRect scale_area(std::span<const uint32_t> picture, int pic_w, int pic_h,
                       const PictureRect& r, const PixelArea& area, uint32_t* target, int pitch,
                       int target_w, int target_h) {
  if (pic_w <= 0 || pic_h <= 0 || r.w <= 0 || r.h <= 0 ||
      picture.size() < static_cast<size_t>(pic_w) * static_cast<size_t>(pic_h))
    return {};
  const int px0 = std::clamp(area.x0, 0, pic_w), px1 = std::clamp(area.x1, 0, pic_w);
  const int py0 = std::clamp(area.y0, 0, pic_h), py1 = std::clamp(area.y1, 0, pic_h);
  const int x0 = std::max(r.x + target_start(px0, pic_w, r.w), 0);
  const int x1 = std::min(r.x + target_start(px1, pic_w, r.w), target_w);
  const int y0 = std::max(r.y + target_start(py0, pic_h, r.h), 0);
  const int y1 = std::min(r.y + target_start(py1, pic_h, r.h), target_h);
  // Also reached when shrinking leaves an area no target pixel: at 320 to 160, picture column 1
  // alone starts and ends at target column 1.
  if (x0 >= x1 || y0 >= y1) return {};
  // The source column of each target column is the same in every row, so it is worked out once.
  std::vector<int> column(static_cast<size_t>(x1 - x0));
  for (int x = x0; x < x1; ++x)
    column[static_cast<size_t>(x - x0)] =
        std::min(static_cast<int>(static_cast<int64_t>(x - r.x) * pic_w / r.w), pic_w - 1);
  for (int y = y0; y < y1; ++y) {
    const int py =
        std::min(static_cast<int>(static_cast<int64_t>(y - r.y) * pic_h / r.h), pic_h - 1);
    const uint32_t* src = picture.data() + static_cast<size_t>(py) * pic_w;
    uint32_t* dst = target + static_cast<size_t>(y) * static_cast<size_t>(pitch) + x0;
    for (size_t i = 0; i < column.size(); ++i) dst[i] = src[column[i]];
  }
  return {x0, y0, x1 - x0, y1 - y0};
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
  // The picture must be at least 1 x 1 here, since clamp needs an upper bound that is not below 0.
  px = std::clamp(px, 0, pic_w - 1);
  py = std::clamp(py, 0, pic_h - 1);
}

void picture_to_area(const PictureRect& r, int pic_w, int pic_h, int px, int py, int& ax, int& ay) {
  if (pic_w <= 0 || pic_h <= 0) {
    ax = r.x;
    ay = r.y;
    return;
  }
  // Doubling lets the half pixel of the centre stay in integers. At 3x, px = 10 gives 21 * 960 /
  // 640 = 31, the middle of target columns 30 to 32, and area_to_picture turns it back into 10.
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
    // The column range is clipped before the loop, so a cell partly outside the picture is drawn
    // only where it overlaps.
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
    // row advances before the clipping test, so rows skipped above the picture still keep the
    // arrow's shape in step with y.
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
