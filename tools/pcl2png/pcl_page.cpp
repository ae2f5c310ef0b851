// The PCL reader: escape sequences of the raster graphics, palette and cursor groups, run once
// to check the stream and find its finest resolution, then again to paint the page.
#include "pcl_page.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace pcl {

const char* const kAcceptedInput =
    "Accepted: HP PCL colour raster as the viewer's screen dumps write it:\n"
    "  ESC*t#R  resolution, 90 or 180 dots per inch (90 until set)\n"
    "  ESC*r#S  raster width in dots    ESC*r#U  colour planes, 1 to 4\n"
    "  ESC*r#A  start raster (0 at the left margin, 1 at the cursor)\n"
    "  ESC*r#B, ESC*rC  end raster\n"
    "  ESC*b#V, ESC*b#W  one plane of a row, # bytes follow, W ends the row (no compression)\n"
    "  ESC*v#A, #B, #C  red, green, blue 0 to 90;  ESC*v#I  assigns them to entry 0 to 15\n"
    "  ESC&a#H  horizontal position, ESC&a#V  vertical position, in decipoints\n"
    "           (with a sign: relative to the cursor)\n"
    "Parameters of one group may be combined (ESC*r640s1A). Anything else is refused.\n"
    "The page is A4 at the finest resolution the stream's pictures use, its top left corner\n"
    "the cursor's start; palette entry 0 starts white and the others black.\n";

uint32_t palette_rgb(int red, int green, int blue) {
  const auto part = [](int v) { return uint32_t((std::clamp(v, 0, 90) * 255 + 45) / 90); };
  return part(red) << 16 | part(green) << 8 | part(blue);
}

namespace {

constexpr int kDecipointsPerInch = 720;
constexpr int kA4WidthDecipoints = 5953;   // 210 mm
constexpr int kA4HeightDecipoints = 8419;  // 297 mm
constexpr int kMaxCount = 32767;           // largest raster width and data block
constexpr uint8_t kEsc = 27;

int a4_width(int dpi) {
  return kA4WidthDecipoints * dpi / kDecipointsPerInch;
}
int a4_height(int dpi) {
  return kA4HeightDecipoints * dpi / kDecipointsPerInch;
}

constexpr int command_key(char family, char group, char letter) {
  return family << 16 | group << 8 | letter;
}

struct Failure {
  size_t offset = 0;
  std::string what;
};

// One parameter of an escape sequence: ESC, group ('*r', '&a'...), value, letter.
struct Command {
  char family = 0;  // '*' or '&'
  char group = 0;   // lower-case group letter
  char letter = 0;  // upper-case parameter letter
  int value = 0;
  bool has_sign = false;
  size_t offset = 0;  // of the sequence's ESC
};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size, Page* page) : data_(data), size_(size), page_(page) {
    palette_.fill(0);
    palette_[0] = palette_rgb(90, 90, 90);
  }

  std::optional<Failure> run() {
    while (pos_ < size_) {
      if (data_[pos_] != kEsc) return fail(pos_, byte_text("unexpected byte", data_[pos_]));
      if (auto f = sequence()) return f;
    }
    return std::nullopt;
  }

  int finest_resolution() const { return finest_; }

 private:
  static std::string byte_text(const char* what, uint8_t byte) {
    char text[64];
    std::snprintf(text, sizeof text, "%s 0x%02X", what, byte);
    return text;
  }
  static std::optional<Failure> fail(size_t offset, std::string what) {
    return Failure{offset, std::move(what)};
  }
  static std::string command_text(const Command& c) {
    char text[64];
    std::snprintf(text, sizeof text, "ESC%c%c%s%d%c", c.family, c.group,
                  c.has_sign && c.value >= 0 ? "+" : "", c.value, c.letter);
    return text;
  }

  // One escape sequence with all its combined parameters.
  std::optional<Failure> sequence() {
    const size_t start = pos_;
    if (size_ - pos_ < 3) return fail(start, "stream ends inside an escape sequence");
    Command c;
    c.offset = start;
    c.family = char(data_[pos_ + 1]);
    c.group = char(data_[pos_ + 2]);
    if ((c.family != '*' && c.family != '&') || c.group < 'a' || c.group > 'z') {
      std::string what = byte_text("unsupported escape sequence: ESC followed by", data_[pos_ + 1]);
      return fail(start, what);
    }
    pos_ += 3;
    for (;;) {
      c.value = 0;
      c.has_sign = false;
      bool negative = false;
      if (pos_ < size_ && (data_[pos_] == '+' || data_[pos_] == '-')) {
        c.has_sign = true;
        negative = data_[pos_] == '-';
        ++pos_;
      }
      int digits = 0;
      while (pos_ < size_ && data_[pos_] >= '0' && data_[pos_] <= '9') {
        if (++digits > 9) return fail(start, "value too long in an escape sequence");
        c.value = c.value * 10 + (data_[pos_] - '0');
        ++pos_;
      }
      if (negative) c.value = -c.value;
      if (pos_ >= size_) return fail(start, "stream ends inside an escape sequence");
      const uint8_t t = data_[pos_++];
      if (t == '.') return fail(start, "fractional values are not supported");
      const bool more = t >= 0x60 && t <= 0x7E;
      if (!more && !(t >= 0x40 && t <= 0x5E))
        return fail(start, byte_text("bad parameter letter", t));
      c.letter = char(more ? t - 0x20 : t);
      if (auto f = execute(c, more)) return f;
      if (!more) return std::nullopt;
    }
  }

  std::optional<Failure> out_of_range(const Command& c) {
    return fail(c.offset, "value out of range in " + command_text(c));
  }

  std::optional<Failure> execute(const Command& c, bool more) {
    const int v = c.value;
    switch (command_key(c.family, c.group, c.letter)) {
      case command_key('*', 't', 'R'):
        if (c.has_sign || (v != 90 && v != 180))
          return fail(c.offset, "resolution not supported in " + command_text(c));
        resolution_ = v;
        return std::nullopt;
      case command_key('*', 'r', 'S'):
        if (c.has_sign || v > kMaxCount) return out_of_range(c);
        if (!in_raster_) width_ = v;
        return std::nullopt;
      case command_key('*', 'r', 'U'):
        if (c.has_sign || v < 1 || v > 4) return out_of_range(c);
        if (!in_raster_) planes_ = v;
        return std::nullopt;
      case command_key('*', 'r', 'A'):
        if (c.has_sign || v > 1) return out_of_range(c);
        if (!in_raster_) start_raster(v == 1);
        return std::nullopt;
      case command_key('*', 'r', 'B'):
      case command_key('*', 'r', 'C'):
        in_raster_ = false;
        return std::nullopt;
      case command_key('*', 'b', 'V'):
      case command_key('*', 'b', 'W'):
        return raster_data(c, more);
      case command_key('*', 'v', 'A'):
      case command_key('*', 'v', 'B'):
      case command_key('*', 'v', 'C'):
        if (v < -kMaxCount || v > kMaxCount) return out_of_range(c);
        components_[size_t(c.letter - 'A')] = v;
        return std::nullopt;
      case command_key('*', 'v', 'I'):
        if (c.has_sign || v > 15) return out_of_range(c);
        palette_[size_t(v)] = palette_rgb(components_[0], components_[1], components_[2]);
        return std::nullopt;
      case command_key('&', 'a', 'H'):
        cap_x_ = std::clamp(c.has_sign ? cap_x_ + v : v, 0, kA4WidthDecipoints);
        return std::nullopt;
      case command_key('&', 'a', 'V'):
        cap_y_ = std::clamp(c.has_sign ? cap_y_ + v : v, 0, kA4HeightDecipoints);
        return std::nullopt;
      default:
        return fail(c.offset, "unsupported command " + command_text(c));
    }
  }

  void start_raster(bool at_cursor) {
    in_raster_ = true;
    raster_resolution_ = resolution_;
    finest_ = std::max(finest_, raster_resolution_);
    left_ = at_cursor ? cap_x_ : 0;
    plane_ = 0;
    int dots = width_ > 0
                   ? width_
                   : a4_width(raster_resolution_) - left_ * raster_resolution_ / kDecipointsPerInch;
    dots = std::max(dots, 0);
    if (page_) {
      // Only the dots that land on the page are kept.
      scale_ = page_->dots_per_inch / raster_resolution_;
      x0_ = left_ * page_->dots_per_inch / kDecipointsPerInch;
      const int visible = (page_->width - x0_ + scale_ - 1) / scale_;
      row_.assign(size_t(std::clamp(std::min(dots, visible), 0, kMaxCount)), 0);
    }
  }

  std::optional<Failure> raster_data(const Command& c, bool more) {
    if (c.has_sign || c.value > kMaxCount) return out_of_range(c);
    if (more) return fail(c.offset, "raster data must end its escape sequence");
    if (!in_raster_) return fail(c.offset, "raster data outside a picture in " + command_text(c));
    const size_t count = size_t(c.value);
    if (size_ - pos_ < count)
      return fail(c.offset, "stream ends inside raster data of " + command_text(c));
    if (page_ && plane_ < planes_) {
      const size_t dots = std::min(row_.size(), count * 8);
      for (size_t d = 0; d < dots; ++d)
        if (data_[pos_ + d / 8] >> (7 - d % 8) & 1) row_[d] = uint8_t(row_[d] | 1 << plane_);
    }
    pos_ += count;
    ++plane_;
    if (c.letter == 'W') end_row();
    return std::nullopt;
  }

  void end_row() {
    if (page_) {
      const int y0 = cap_y_ * page_->dots_per_inch / kDecipointsPerInch;
      for (int sy = 0; sy < scale_; ++sy) {
        const int y = y0 + sy;
        if (y >= page_->height) break;
        uint32_t* line = page_->pixels.data() + size_t(y) * size_t(page_->width);
        for (size_t d = 0; d < row_.size(); ++d)
          for (int sx = 0; sx < scale_; ++sx) {
            const int x = x0_ + int(d) * scale_ + sx;
            if (x < page_->width) line[x] = palette_[row_[d]];
          }
      }
      std::fill(row_.begin(), row_.end(), 0);
    }
    plane_ = 0;
    cap_y_ = std::min(cap_y_ + kDecipointsPerInch / raster_resolution_, kA4HeightDecipoints);
  }

  const uint8_t* data_;
  size_t size_;
  Page* page_;
  size_t pos_ = 0;

  int resolution_ = 90;
  int width_ = 0;  // 0: to the right edge of the page
  int planes_ = 1;
  std::array<int, 3> components_{};
  std::array<uint32_t, 16> palette_{};
  int cap_x_ = 0, cap_y_ = 0;  // decipoints from the page's top left corner
  int finest_ = 90;

  bool in_raster_ = false;
  int raster_resolution_ = 90;
  int left_ = 0;  // decipoints
  int plane_ = 0;
  int scale_ = 1;  // page pixels per dot
  int x0_ = 0;     // page pixel of the raster's left edge
  std::vector<uint8_t> row_;
};

std::string where(const Failure& f) {
  return "byte offset " + std::to_string(f.offset) + ": " + f.what;
}

}  // namespace

std::optional<Page> render(const uint8_t* data, size_t size, std::string& error) {
  Reader check(data, size, nullptr);
  if (auto f = check.run()) {
    error = where(*f);
    return std::nullopt;
  }
  Page page;
  page.dots_per_inch = check.finest_resolution();
  page.width = a4_width(page.dots_per_inch);
  page.height = a4_height(page.dots_per_inch);
  page.pixels.assign(size_t(page.width) * size_t(page.height), 0xFFFFFF);
  Reader paint(data, size, &page);
  if (auto f = paint.run()) {
    error = where(*f);
    return std::nullopt;
  }
  return page;
}

}  // namespace pcl
