// The screen dumps: the screen read back pixel by pixel and sent as PCL colour raster, one
// screen row (plain raster) or one screen column (rotated raster) at a time.
#include <new>
#include <vector>

#include "platform/dos.h"
#include "platform/gfx.h"
#include "print.h"
#include "print_state.h"

namespace nr {

const std::array<uint8_t, 16> kSmallPrintColourMap = {0, 1, 2, 3, 4, 5, 2, 7,
                                                      6, 1, 2, 3, 4, 5, 6, 7};

const uint8_t kFullPageDither[16][3][3] = {
    {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
    {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, {{3, 3, 3}, {3, 3, 3}, {3, 3, 3}},
    {{4, 4, 4}, {4, 4, 4}, {4, 4, 4}}, {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}},
    {{1, 6, 4}, {6, 4, 1}, {4, 1, 6}}, {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}},
    {{7, 0, 7}, {0, 7, 0}, {7, 0, 7}}, {{1, 0, 1}, {0, 1, 0}, {1, 0, 1}},
    {{2, 6, 2}, {6, 2, 6}, {2, 6, 2}}, {{3, 0, 3}, {0, 3, 0}, {3, 0, 3}},
    {{4, 0, 4}, {0, 4, 0}, {4, 0, 4}}, {{5, 0, 5}, {0, 5, 0}, {5, 0, 5}},
    {{6, 6, 6}, {6, 6, 6}, {6, 6, 6}}, {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}},
};

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kEsc = 27;

// A screen pixel as a colour 0 to 15; anything else (clipped, out of range) counts as 0.
uint8_t screen_colour(int x, int y) {
  const int16_t c = gfx::getpixel(int16_t(x), int16_t(y));
  return c >= 0 && c <= 15 ? uint8_t(c) : 0;
}

// Reads a key waiting after a plane: Esc stops the dump, any other key is discarded (an
// extended key whole, so its scan code is never taken for a key of its own).
bool user_stopped() {
  if (!dos::kbhit()) return false;
  const int c = dos::getch();
  if (c == 0 || c == 0xE0) {
    dos::getch();
    return false;
  }
  return c == kEsc;
}

// One plane of a row and the key check after it.
int16_t send_plane(const std::vector<uint8_t>& bytes) {
  if (const int16_t r = printer_setup(kSetupSendPlane, int(bytes.size())); r != 0) return r;
  if (const int16_t r = printer_send(bytes.data(), bytes.size()); r != 0) return r;
  return user_stopped() ? kPrintAborted : 0;
}

// 640 x 480 dots, one per pixel, each row as planes 0 to 3; colours through map when given.
int16_t plain_raster(const std::array<uint8_t, 16>* map) {
  std::vector<uint8_t> row, line;
  try {
    row.resize(kWidth / 8);
    line.resize(kWidth);
  } catch (const std::bad_alloc&) {
    return kPrintNoMemory;
  }
  printer_setup(kSetupRasterWidth, kWidth);
  printer_setup(kSetupStartRaster, 1);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t c = screen_colour(x, y);
      line[size_t(x)] = map ? (*map)[c] : c;
    }
    for (int plane = 0; plane < 4; ++plane) {
      for (size_t b = 0; b < row.size(); ++b) {
        uint8_t byte = 0;
        for (size_t i = 0; i < 8; ++i) byte = uint8_t(byte << 1 | (line[b * 8 + i] >> plane & 1));
        row[b] = byte;
      }
      if (const int16_t r = send_plane(row); r != 0) return r;
    }
    if (const int16_t r = printer_setup(kSetupSendLastPlane, 0); r != 0) return r;
  }
  return printer_setup(kSetupEndRaster, 0);
}

// The screen a quarter turn clockwise, 3 x 3 dithered dots per pixel: each screen column from
// the bottom of the screen to the top gives three printer rows of 1440 dots.
int16_t rotated_raster(PrintState& print) {
  constexpr int kDots = kHeight * 3;
  std::vector<uint8_t> row, column;
  try {
    row.resize(kDots / 8);
    column.resize(kHeight);
  } catch (const std::bad_alloc&) {
    return kPrintNoMemory;
  }
  // The three dots of each colour, dither row and plane as a 3-bit pattern, first dot highest.
  uint8_t pattern[16][3][3];
  for (int c = 0; c < 16; ++c)
    for (int j = 0; j < 3; ++j)
      for (int plane = 0; plane < 3; ++plane) {
        const uint8_t* dots = kFullPageDither[c][j];
        pattern[c][j][plane] = uint8_t((dots[0] >> plane & 1) << 2 | (dots[1] >> plane & 1) << 1 |
                                       (dots[2] >> plane & 1));
      }

  if (const int16_t r = send_palette(print, kEightColourPalette); r != 0) return r;
  if (const int16_t r = printer_setup(kSetupResolution, 180); r != 0) return r;
  if (const int16_t r = printer_setup(kSetupRasterWidth, kDots); r != 0) return r;
  if (const int16_t r = printer_setup(kSetupStartRaster, 0); r != 0) return r;
  for (int x = 0; x < kWidth; ++x) {
    for (int y = 0; y < kHeight; ++y) column[size_t(y)] = screen_colour(x, y);
    for (int j = 0; j < 3; ++j) {
      for (int plane = 0; plane < 3; ++plane) {
        // 8 pixels give 24 dots, three bytes.
        size_t out = 0;
        for (int y = kHeight - 1; y >= 0; y -= 8) {
          uint32_t bits = 0;
          for (int k = 0; k < 8; ++k) bits = bits << 3 | pattern[column[size_t(y - k)]][j][plane];
          row[out++] = uint8_t(bits >> 16);
          row[out++] = uint8_t(bits >> 8);
          row[out++] = uint8_t(bits);
        }
        if (const int16_t r = send_plane(row); r != 0) return r;
      }
      if (const int16_t r = printer_setup(kSetupSendLastPlane, 0); r != 0) return r;
    }
  }
  if (const int16_t r = printer_setup(kSetupEndRaster, 0); r != 0) return r;
  return printer_setup(kSetupResolution, 90);
}

}  // namespace

int16_t screen_dump(PrintState& print, int16_t function) {
  // Only the 640 x 480 16-colour picture can be read back and printed.
  const gfx::VideoConfig config = gfx::getvideoconfig();
  if (config.mode != gfx::kVRes16Color || config.numxpixels != kWidth ||
      config.numypixels != kHeight)
    return kDumpVideoModeInvalid;
  if (function != kDumpHalfSize && function != kDumpSmall && function != kDumpFullPage)
    return kDumpFunctionInvalid;
  gfx::setviewport(0, 0, kWidth - 1, kHeight - 1);

  switch (function) {
    case kDumpHalfSize:
      printer_setup(kSetupResolution, 90);
      printer_setup(kSetupHorizontal, 320);
      if (print.current_palette != kEightColourPalette) send_palette(print, print.current_palette);
      return plain_raster(nullptr);
    case kDumpSmall: {
      send_palette(print, kEightColourPalette);
      printer_setup(kSetupResolution, 180);
      const int16_t result = plain_raster(&print.colour_map);
      printer_setup(kSetupResolution, 90);
      return result;
    }
    default:
      return rotated_raster(print);
  }
}

}  // namespace nr
