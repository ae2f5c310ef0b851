// Plot areas, tick steps and label placement.
#include "geometry.h"

#include <algorithm>
#include <limits>

namespace tracepen {

Areas compute_areas(int16_t width, int16_t height, int16_t rows) {
  const int16_t x = width;
  const int16_t y = height;
  // A mode without text rows would divide by zero; treat it as one row.
  const int16_t r = rows > 0 ? rows : 1;
  const auto s16 = [](int v) { return static_cast<int16_t>(v); };
  const int16_t h = s16(s16(s16(r - 5) * y) / r);
  Areas a;
  a.full = {1, 1, s16(x - 2), h};
  a.single = {2, 2, s16(x - 3), s16(h - 1)};
  a.upper = {2, 2, s16(x - 3), s16(h / 2)};
  a.lower = {2, s16(h / 2), s16(x - 2), s16(h - 1)};

  const int16_t cx = s16((x - 2) / 2);
  const int16_t cy = s16(h / 2);
  const int16_t dx = s16((x - 3) / 2);
  const int16_t dy = s16((h - 1) / 2);
  const int16_t d = dx < dy ? dx : dy;
  a.polar = {s16(cx - d), s16(cy - d), s16(cx + d), s16(cy + d)};

  // The largest side g of two squares touching at cx that stay inside the plot height and
  // to the left of the right edge.
  int g = 1;
  if (cx + 1 < x - 2) {
    while (g / 2 + h / 2 < h && (g + 1) + cx < x - 2) ++g;
  }
  a.left_square = {s16(cx - g), s16(h / 2 - g / 2), cx, s16(g / 2 + h / 2)};
  a.right_square = {cx, s16(h / 2 - g / 2), s16(cx + g), s16(g / 2 + h / 2)};
  return a;
}

int32_t tickstep(int32_t span) {
  static constexpr struct {
    int32_t limit, step;
  } kSteps[] = {
      {10, 1},       {20, 2},       {50, 5},         {100, 10},       {200, 20},
      {500, 50},     {1000, 100},   {2000, 200},     {5000, 500},     {10000, 1000},
      {20000, 2000}, {50000, 5000}, {100000, 10000}, {200000, 20000}, {500000, 50000},
  };
  if (span < 0) return 1;
  for (const auto& s : kSteps) {
    if (span <= s.limit) return s.step;
  }
  return 100000;
}

int32_t span32(int64_t lo, int64_t hi) {
  const int64_t span = hi - lo;
  if (span > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (span < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(span);
}

std::vector<int32_t> ticks_between(int64_t lo, int64_t hi, int32_t step) {
  std::vector<int32_t> ticks;
  if (step <= 0 || lo >= hi) return ticks;
  // First multiple of step above lo (floor division for negative lo).
  int64_t q = lo / step;
  if (q * step > lo) --q;
  for (int64_t i = (q + 1) * step; i < hi; i += step) {
    if (i != 0) ticks.push_back(static_cast<int32_t>(i));
  }
  return ticks;
}

int16_t left_margin_x(int16_t start, int16_t end) {
  const int16_t span = static_cast<int16_t>(start - end);
  return static_cast<int16_t>(start + span / 10);
}

Point xlabel_corner(Point at, int width) {
  return {at.x - width / 2, at.y};
}
Point ylabel_corner(Point at, int width) {
  return {at.x - width, at.y - 5};
}
Point title_corner(Point top_right, int width) {
  return {top_right.x - width - 10, top_right.y + 15};
}

namespace {

bool inside(int left, int width, int view_width) {
  return left >= 0 && left + width <= view_width;
}

}  // namespace

std::vector<std::optional<Point>> place_xlabels(const std::vector<Label>& labels, int view_width,
                                                int gap) {
  std::vector<std::optional<Point>> placed(labels.size());
  for (std::size_t k = 0; k < labels.size(); ++k) {
    const Label& l = labels[k];
    if (inside(l.corner.x, l.width, view_width)) {
      placed[k] = l.corner;
      continue;
    }
    if (l.width > view_width) continue;
    const int left = std::clamp(l.corner.x, 0, view_width - l.width);
    // Clear of the neighbours where they stand uncut (a cut neighbour is moved or left out,
    // never nearer than its own uncut place).
    const bool clear_before = k == 0 || labels[k - 1].corner.x + labels[k - 1].width + gap <= left;
    const bool clear_after =
        k + 1 == labels.size() || left + l.width + gap <= labels[k + 1].corner.x;
    if (clear_before && clear_after) placed[k] = Point{left, l.corner.y};
  }
  return placed;
}

std::vector<std::optional<Point>> place_ylabels(const std::vector<Label>& labels, int axis_x,
                                                int view_width) {
  const bool all_left = std::all_of(labels.begin(), labels.end(), [&](const Label& l) {
    return inside(l.corner.x, l.width, view_width);
  });
  std::vector<std::optional<Point>> placed(labels.size());
  for (std::size_t k = 0; k < labels.size(); ++k) {
    const Label& l = labels[k];
    Point p = l.corner;
    if (!all_left) p.x = 2 * axis_x - (l.corner.x + l.width);
    if (inside(p.x, l.width, view_width)) placed[k] = p;
  }
  return placed;
}

}  // namespace tracepen
