// Loads the VGA console fonts (PSF version 1 or 2, gzip-compressed, with a Unicode table) and
// serves code page 437 glyphs from them. Damaged or absent files simply leave that size out.
#include "consolefont.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/screen.h"
#include "platform/utf8.h"

namespace platform::consolefont {

namespace {

// Greek letters and mathematical signs (0xE0-0xFE) for 8-line cells. The Unicode tables of the
// 8-line VGA console fonts point several of these at other glyphs (delta at sigma, phi at the
// division sign, gamma at a frame piece), so these cells are drawn from this table instead.
constexpr uint8_t kReversedNot8[8] = {0x00, 0x00, 0x00, 0xFC, 0xC0, 0xC0, 0x00, 0x00};  // A9, which
// none of the fonts but the 16-line one has
constexpr uint8_t kFirstOwn8 = 0xE0;

// The pointers 0x10 and 0x11 in 16 lines, for every cell height: the fonts have no such
// triangles (their right- and left-pointing triangles are the arrows 0x1A and 0x1B).
constexpr uint8_t kPointers16[2][16] = {
    {0x00, 0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFE, 0xF8, 0xF0, 0xE0, 0xC0, 0x80, 0x00, 0x00,
     0x00},
    {0x00, 0x00, 0x02, 0x06, 0x0E, 0x1E, 0x3E, 0xFE, 0x3E, 0x1E, 0x0E, 0x06, 0x02, 0x00, 0x00,
     0x00},
};
constexpr uint8_t kOwn8[][8] = {
    {0x00, 0x00, 0x76, 0xDC, 0xC8, 0xDC, 0x76, 0x00},  // E0 alpha
    {0x78, 0xCC, 0xCC, 0xD8, 0xCC, 0xC6, 0xCC, 0x00},  // E1 sharp s
    {0xFE, 0xC6, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0x00},  // E2 Gamma
    {0x00, 0x00, 0xFF, 0x66, 0x66, 0x66, 0x66, 0x00},  // E3 pi
    {0xFE, 0xC6, 0x60, 0x30, 0x60, 0xC6, 0xFE, 0x00},  // E4 Sigma
    {0x00, 0x00, 0x7E, 0xD8, 0xD8, 0xD8, 0x70, 0x00},  // E5 sigma
    {0x00, 0x66, 0x66, 0x66, 0x66, 0x7C, 0x60, 0xC0},  // E6 micro
    {0x00, 0x00, 0x7C, 0x30, 0x30, 0x36, 0x1C, 0x00},  // E7 tau
    {0x3C, 0x18, 0x7E, 0x99, 0x99, 0x7E, 0x18, 0x3C},  // E8 Phi
    {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0x6C, 0x38, 0x00},  // E9 Theta
    {0x3C, 0x66, 0xC3, 0xC3, 0x66, 0x24, 0xE7, 0x00},  // EA Omega
    {0x1C, 0x30, 0x18, 0x7C, 0xCC, 0xCC, 0x78, 0x00},  // EB delta
    {0x00, 0x00, 0x7E, 0xDB, 0xDB, 0x7E, 0x00, 0x00},  // EC infinity
    {0x00, 0x00, 0x5C, 0xD6, 0xD6, 0x7C, 0x10, 0x10},  // ED phi
    {0x00, 0x7C, 0xC6, 0xC0, 0x78, 0xC6, 0x7C, 0x00},  // EE epsilon
    {0x78, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00},  // EF intersection
    {0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0x00},  // F0 identical to
    {0x30, 0x30, 0xFC, 0x30, 0x30, 0x00, 0xFC, 0x00},  // F1 plus-minus
    {0x60, 0x30, 0x18, 0x30, 0x60, 0x00, 0xFC, 0x00},  // F2 greater or equal
    {0x18, 0x30, 0x60, 0x30, 0x18, 0x00, 0xFC, 0x00},  // F3 less or equal
    {0x0E, 0x1B, 0x1B, 0x18, 0x18, 0x18, 0x18, 0x18},  // F4 integral top
    {0x18, 0x18, 0x18, 0x18, 0x18, 0xD8, 0xD8, 0x70},  // F5 integral bottom
    {0x30, 0x30, 0x00, 0xFC, 0x00, 0x30, 0x30, 0x00},  // F6 division
    {0x00, 0x76, 0xDC, 0x00, 0x76, 0xDC, 0x00, 0x00},  // F7 almost equal
    {0x38, 0x6C, 0x6C, 0x38, 0x00, 0x00, 0x00, 0x00},  // F8 degree
    {0x00, 0x00, 0x00, 0x18, 0x18, 0x00, 0x00, 0x00},  // F9 bullet
    {0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00},  // FA middle dot
    {0x01, 0x03, 0x06, 0x04, 0x4C, 0x68, 0x38, 0x10},  // FB square root
    {0x78, 0x6C, 0x6C, 0x6C, 0x6C, 0x00, 0x00, 0x00},  // FC superscript n
    {0x70, 0x18, 0x30, 0x60, 0x78, 0x00, 0x00, 0x00},  // FD superscript two
    {0x00, 0x00, 0x3C, 0x3C, 0x3C, 0x3C, 0x00, 0x00},  // FE square
};

struct Font {
  int height = 0;
  std::vector<uint8_t> glyphs;                 // height bytes per glyph
  std::unordered_map<char32_t, size_t> index;  // Unicode character to glyph number
};

std::optional<std::vector<uint8_t>> read_gzip(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::vector<uint8_t> data;
  uint8_t buf[16384];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) {
    data.insert(data.end(), buf, buf + n);
    if (data.size() > (8u << 20)) break;  // no console font is this large
  }
  const bool ok = n == 0;
  gzclose(f);
  if (!ok) return std::nullopt;
  return data;
}

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::optional<Font> parse_psf(const std::vector<uint8_t>& d) {
  Font font;
  size_t count = 0, offset = 0;
  bool has_table = false, psf2 = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    count = (d[2] & 0x01) ? 512 : 256;
    has_table = (d[2] & 0x06) != 0;
    font.height = d[3];
    offset = 4;
  } else if (d.size() >= 32 && le32(&d[0]) == 0x864AB572u) {
    psf2 = true;
    offset = le32(&d[8]);
    has_table = (le32(&d[12]) & 1) != 0;
    count = le32(&d[16]);
    const uint32_t charsize = le32(&d[20]);
    font.height = int(le32(&d[24]));
    if (le32(&d[28]) != 8 || charsize != uint32_t(font.height)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (font.height < 1 || font.height > 32 || count == 0 || count > 65536) return std::nullopt;
  const size_t bytes = count * size_t(font.height);
  if (offset > d.size() || d.size() - offset < bytes) return std::nullopt;
  font.glyphs.assign(d.begin() + long(offset), d.begin() + long(offset + bytes));
  if (!has_table) {
    for (size_t i = 0; i < std::min<size_t>(count, 256); ++i)
      font.index.emplace(cp437_to_unicode(uint8_t(i)), i);
    return font;
  }
  const uint8_t* p = d.data() + offset + bytes;
  const uint8_t* end = d.data() + d.size();
  for (size_t g = 0; g < count && p < end; ++g) {
    bool in_sequence = false;  // characters of a combining sequence name no single glyph
    if (psf2) {
      while (p < end && *p != 0xFF) {
        if (*p == 0xFE) {
          in_sequence = true;
          ++p;
          continue;
        }
        const std::string_view rest(reinterpret_cast<const char*>(p), size_t(end - p));
        size_t used = 0;
        const char32_t c = next_utf8(rest, used);
        p += used;
        if (!in_sequence && c != kBadUtf8) font.index.emplace(c, g);
      }
      if (p < end) ++p;
    } else {
      while (end - p >= 2) {
        const uint16_t c = uint16_t(p[0] | p[1] << 8);
        p += 2;
        if (c == 0xFFFF) break;
        if (c == 0xFFFE)
          in_sequence = true;
        else if (!in_sequence)
          font.index.emplace(c, g);
      }
    }
  }
  return font;
}

struct Fonts {
  std::optional<Font> by_height[3];  // 8, 14, 16
};

// The fonts are read at the first glyph and shared by every thread; a new folder (tests) loads
// them again and keeps the old ones, which a glyph being drawn may still read.
struct Loaded {
  std::mutex lock;
  std::string dir = "/usr/share/consolefonts";
  std::vector<std::unique_ptr<const Fonts>> all;
  std::atomic<const Fonts*> current{nullptr};
};

Loaded& loaded() {
  static Loaded l;
  return l;
}

std::unique_ptr<const Fonts> load(const std::string& dir) {
  auto f = std::make_unique<Fonts>();
  static constexpr int kHeights[3] = {8, 14, 16};
  for (int i = 0; i < 3; ++i) {
    auto data = read_gzip(dir + "/Uni2-VGA" + std::to_string(kHeights[i]) + ".psf.gz");
    if (!data) continue;
    auto font = parse_psf(*data);
    if (font && font->height == kHeights[i]) f->by_height[i] = std::move(font);
  }
  return f;
}

const Fonts& fonts() {
  Loaded& l = loaded();
  if (const Fonts* f = l.current.load(std::memory_order_acquire)) return *f;
  std::lock_guard guard(l.lock);
  if (const Fonts* f = l.current.load(std::memory_order_relaxed)) return *f;
  l.all.push_back(load(l.dir));
  l.current.store(l.all.back().get(), std::memory_order_release);
  return *l.all.back();
}

// The glyph of ch in font f, nullptr when it lacks it.
const uint8_t* find(const Font& f, uint8_t ch) {
  auto it = f.index.find(cp437_to_unicode(ch));
  if (it == f.index.end() && ch == 0xE6) it = f.index.find(0x03BC);
  if (it == f.index.end() && ch == 0xED) it = f.index.find(0x03D5);
  if (it == f.index.end() && ch == 0xE1) it = f.index.find(0x03B2);
  if (it == f.index.end() && ch == 0xFF) it = f.index.find(0x0020);
  if (it == f.index.end()) return nullptr;
  return &f.glyphs[it->second * size_t(f.height)];
}

int slot(int height) {
  return height <= 8 ? 0 : height <= 14 ? 1 : 2;
}

}  // namespace

void glyph(uint8_t ch, int height, uint8_t* rows) {
  height = std::clamp(height, 1, 16);
  if (ch == 0 || ch == ' ') {
    std::memset(rows, 0, size_t(height));
    return;
  }
  const int want = slot(height);
  const bool own = ch == 0xA9 || (ch >= kFirstOwn8 && ch < kFirstOwn8 + std::size(kOwn8));
  if (want == 0 && own) {
    const uint8_t* g = ch == 0xA9 ? kReversedNot8 : kOwn8[ch - kFirstOwn8];
    for (int y = 0; y < height; ++y) rows[y] = g[y * 8 / height];
    return;
  }
  if (ch == 0x10 || ch == 0x11) {
    const uint8_t* g = kPointers16[ch - 0x10];
    for (int y = 0; y < height; ++y) rows[y] = g[(2 * y + 1) * 16 / (2 * height)];
    return;
  }
  const Fonts& f = fonts();
  // The font of the cell's height first, then the others by closeness.
  static constexpr int kOrder[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 1, 0}};
  for (int k : kOrder[want]) {
    if (!f.by_height[k]) continue;
    const uint8_t* g = find(*f.by_height[k], ch);
    if (!g) continue;
    // Halving merges each pair of rows, so that no thin stroke is lost; otherwise each cell
    // row takes the source row at its centre, so that a 14-line glyph keeps its last row
    // (descenders) in 8 lines.
    const int hs = f.by_height[k]->height;
    for (int y = 0; y < height; ++y)
      rows[y] = hs == 2 * height ? g[2 * y] | g[2 * y + 1] : g[(2 * y + 1) * hs / (2 * height)];
    return;
  }
  if (ch == 0xFF) {
    std::memset(rows, 0, size_t(height));
    return;
  }
  // A visible box in place of a glyph no font has.
  std::memset(rows, 0, size_t(height));
  for (int y = 1; y < height - 1; ++y) rows[y] = 0x42;
  rows[1] = rows[height - 2] = 0x7E;
}

void set_font_dir(const std::string& dir) {
  Loaded& l = loaded();
  std::lock_guard guard(l.lock);
  l.dir = dir;
  l.current.store(nullptr, std::memory_order_release);
}

}  // namespace platform::consolefont
