// PNG output through libpng, screenshots of the screen model and its text-cell dump.
#include "png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/screen.h"
#include "platform/utf8.h"

namespace platform {

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

bool write_png(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels,
               std::string& error) {
  if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height)) {
    error = "no picture";
    return false;
  }
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  std::vector<png_byte> row(size_t(width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = path + ": write failed";
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
      row[size_t(x) * 3] = png_byte(p >> 16);
      row[size_t(x) * 3 + 1] = png_byte(p >> 8);
      row[size_t(x) * 3 + 2] = png_byte(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool write_screenshot(const std::string& path, const Screen& s, std::string& error) {
  std::vector<uint32_t> pixels;
  render(s, true, pixels);
  return write_png(path, s.display_width(), s.display_height(), pixels, error);
}

std::string screen_text(const Screen& s) {
  std::string out;
  for (int r = 0; r < s.text_rows; ++r) {
    for (int c = 0; c < s.text_cols; ++c) {
      const size_t i = size_t(r) * size_t(s.text_cols) + size_t(c);
      append_utf8(out, i < s.cells.size() ? cp437_to_unicode(s.cells[i].ch) : U' ');
    }
    out += '\n';
  }
  return out;
}

}  // namespace platform
