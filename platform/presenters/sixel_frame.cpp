// Sixel encoding of the indexed frame and the placement of the picture on the cell grid.
#include "sixel_frame.h"

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

constexpr int kBand = 6;  // pixel rows of one sixel band
// Columns without bits that stay inside a colour's run: sending them is cheaper than a colour
// change and back.
constexpr int kJoinGap = 4;

// Columns [start, end) of one colour in a band; colour -1 once it is sent.
struct Segment {
  int start, end, colour;
};

// Appends a run of n sixels of value bits (0-63), with the repeat introducer where shorter.
void append_run(std::string& out, int n, int bits) {
  const char c = static_cast<char>('?' + bits);
  if (n >= 4) {
    char buf[16];
    const int len = std::snprintf(buf, sizeof buf, "!%d", n);
    out.append(buf, static_cast<size_t>(len));
    out += c;
  } else {
    out.append(static_cast<size_t>(n), c);
  }
}

bool same_palette(const std::array<Rgb6, 16>& a, const std::array<Rgb6, 16>& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
  return true;
}

}  // namespace

std::optional<SixelPlacement> place_sixel(const SixelGeometry& g) {
  if (g.cell_w <= 0 || g.cell_h <= 0 || g.cols <= 0 || g.rows <= 1) return std::nullopt;
  const int area_w = g.cols * g.cell_w;
  const int area_h = g.rows * g.cell_h;
  int fit_w = area_w, fit_h = (g.rows - 1) * g.cell_h;
  if (g.max_w > 0) fit_w = std::min(fit_w, g.max_w);
  if (g.max_h > 0) fit_h = std::min(fit_h, g.max_h);
  const int scale = std::min(fit_w / kGraphicsWidth, fit_h / kGraphicsHeight);
  if (scale < 1) return std::nullopt;
  SixelPlacement p;
  p.scale = scale;
  p.cell_w = g.cell_w;
  p.cell_h = g.cell_h;
  const int w = kGraphicsWidth * scale, h = kGraphicsHeight * scale;
  p.col = (area_w - w) / 2 / g.cell_w;
  // Centred, but never into the last row.
  p.row = std::min((area_h - h) / 2 / g.cell_h, ((g.rows - 1) * g.cell_h - h) / g.cell_h);
  p.x = p.col * g.cell_w;
  p.y = p.row * g.cell_h;
  return p;
}

std::string sixel_palette(const std::array<Rgb6, 16>& palette) {
  std::string out;
  char buf[32];
  for (int i = 0; i < 16; ++i) {
    const Rgb6& c = palette[static_cast<size_t>(i)];
    auto pct = [](uint8_t v) { return (std::min<int>(v, 63) * 100 + 31) / 63; };
    const int len =
        std::snprintf(buf, sizeof buf, "#%d;2;%d;%d;%d", i, pct(c.r), pct(c.g), pct(c.b));
    out.append(buf, static_cast<size_t>(len));
  }
  return out;
}

void encode_sixel(std::span<const uint8_t> pixels, int width, int first_device_row, int device_rows,
                  int scale, const std::string& palette, std::string& out) {
  if (width <= 0 || device_rows <= 0 || scale <= 0) return;
  const int source_rows = static_cast<int>(pixels.size() / static_cast<size_t>(width));
  char buf[64];
  // P2 = 1: zero bits leave the terminal's pixels as they are.
  int len = std::snprintf(buf, sizeof buf, "\033P0;1;0q\"1;1;%d;%d", width * scale, device_rows);
  out.append(buf, static_cast<size_t>(len));
  out += palette;

  // masks[c * width + x]: the bits of colour c in column x of the band.
  std::vector<uint8_t> masks(static_cast<size_t>(16) * width, 0);
  std::vector<Segment> segments;
  for (int band = 0; band * kBand < device_rows; ++band) {
    unsigned present = 0;
    for (int i = 0; i < kBand; ++i) {
      const int device_row = band * kBand + i;
      if (device_row >= device_rows) break;
      const int src = (first_device_row + device_row) / scale;
      if (src < 0 || src >= source_rows) continue;
      const uint8_t* line = pixels.data() + static_cast<size_t>(src) * width;
      const uint8_t bit = static_cast<uint8_t>(1u << i);
      for (int x = 0; x < width; ++x) {
        const unsigned c = line[x] < 16 ? line[x] : 0;
        masks[c * width + x] |= bit;
        present |= 1u << c;
      }
    }
    if (band > 0) out += '-';
    // Each colour's runs of columns with bits (short gaps kept inside), placed left to right
    // into as few passes as fit: colours that do not overlap share one pass, so the empty
    // stretches between them cost nothing.
    segments.clear();
    for (int c = 0; c < 16; ++c) {
      if (!(present & (1u << c))) continue;
      const uint8_t* m = &masks[static_cast<size_t>(c) * width];
      for (int x = 0; x < width;) {
        while (x < width && m[x] == 0) ++x;
        if (x >= width) break;
        const int start = x;
        int end = x;
        while (x < width) {
          if (m[x] != 0) {
            end = ++x;
          } else if (x - end < kJoinGap) {
            ++x;
          } else {
            break;
          }
        }
        segments.push_back({start, end, c});
      }
    }
    std::sort(segments.begin(), segments.end(),
              [](const Segment& a, const Segment& b) { return a.start < b.start; });
    size_t placed = 0;
    bool first_pass = true;
    while (placed < segments.size()) {
      if (!first_pass) out += '$';
      first_pass = false;
      int x = 0, colour = -1;
      for (Segment& seg : segments) {
        if (seg.colour < 0 || seg.start < x) continue;
        if (seg.start > x) append_run(out, (seg.start - x) * scale, 0);
        if (seg.colour != colour) {
          colour = seg.colour;
          len = std::snprintf(buf, sizeof buf, "#%d", colour);
          out.append(buf, static_cast<size_t>(len));
        }
        const uint8_t* m = &masks[static_cast<size_t>(colour) * width];
        for (int i = seg.start; i < seg.end;) {
          int run = 1;
          while (i + run < seg.end && m[i + run] == m[i]) ++run;
          append_run(out, run * scale, m[i]);
          i += run;
        }
        x = seg.end;
        seg.colour = -1;  // placed
        ++placed;
      }
    }
    for (int c = 0; c < 16; ++c)
      if (present & (1u << c))
        std::fill_n(&masks[static_cast<size_t>(c) * width], width, uint8_t{0});
  }
  out += "\033\\";
}

ScreenPoint sgr_mouse_point(int x, int y, bool pixels, int cell_w, int cell_h,
                            const SixelPlacement* graphics, int screen_cell_w, int screen_cell_h,
                            int display_w, int display_h) {
  const int cw = std::max(1, cell_w), ch = std::max(1, cell_h);
  // The terminal's pixel (from 0): the one reported, or the middle of the cell.
  const int px = std::max(0, pixels ? x - 1 : (x - 1) * cw + cw / 2);
  const int py = std::max(0, pixels ? y - 1 : (y - 1) * ch + ch / 2);
  ScreenPoint p;
  if (graphics) {
    const int scale = std::max(1, graphics->scale);
    p.x = std::clamp((px - graphics->x) / scale, 0, kGraphicsWidth - 1);
    p.y = std::clamp((py - graphics->y) / scale, 0, kGraphicsHeight - 1);
  } else {
    p.x = std::clamp(px / cw * screen_cell_w, 0, std::max(0, display_w - 1));
    p.y = std::clamp(py / ch * screen_cell_h, 0, std::max(0, display_h - 1));
  }
  return p;
}

std::string SixelFrame::update(const Screen& s, const SixelPlacement& p) {
  const size_t size = static_cast<size_t>(kGraphicsWidth) * kGraphicsHeight;
  if (!s.graphics || s.pixels.size() < size || p.scale < 1 || p.cell_h < 1) return {};
  const std::span<const uint8_t> frame(s.pixels.data(), size);
  const bool full =
      shown_.size() != size || !(placement_ == p) || !same_palette(palette_, s.palette);
  const int height = kGraphicsHeight * p.scale;
  const int cell_rows = (height + p.cell_h - 1) / p.cell_h;
  // Which rows of cells show a changed source row.
  std::vector<bool> changed(static_cast<size_t>(cell_rows), full);
  if (!full) {
    for (int y = 0; y < kGraphicsHeight; ++y) {
      const size_t at = static_cast<size_t>(y) * kGraphicsWidth;
      if (std::equal(frame.begin() + at, frame.begin() + at + kGraphicsWidth, shown_.begin() + at))
        continue;
      const int top = y * p.scale / p.cell_h;
      const int bottom = ((y + 1) * p.scale - 1) / p.cell_h;
      for (int r = top; r <= bottom && r < cell_rows; ++r) changed[static_cast<size_t>(r)] = true;
    }
  }
  std::string out;
  const std::string palette = sixel_palette(s.palette);
  for (int r = 0; r < cell_rows;) {
    if (!changed[static_cast<size_t>(r)]) {
      ++r;
      continue;
    }
    int end = r;
    while (end < cell_rows && changed[static_cast<size_t>(end)]) ++end;
    // Rows r .. end - 1 of cells: one image from the top of row r.
    char buf[32];
    const int len = std::snprintf(buf, sizeof buf, "\033[%d;%dH", p.row + r + 1, p.col + 1);
    out.append(buf, static_cast<size_t>(len));
    const int first = r * p.cell_h;
    const int rows = std::min(end * p.cell_h, height) - first;
    encode_sixel(frame, kGraphicsWidth, first, rows, p.scale, palette, out);
    r = end;
  }
  shown_.assign(frame.begin(), frame.end());
  palette_ = s.palette;
  placement_ = p;
  return out;
}

}  // namespace platform
