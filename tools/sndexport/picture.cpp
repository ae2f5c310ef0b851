// Palette PNG of the screen model: 4 bits a pixel, no row filter and a fast zlib level, since the
// pictures are 16-colour and written once per sounding.
#include "picture.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/screen.h"

namespace sndexport {

const char* const kTemporaryPrefix = ".sndexport-";

namespace {

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A temporary file beside final_path, open for writing; its name in name.
std::FILE* open_temporary(const std::string& final_path, std::string& name) {
  std::string folder = folder_of(final_path);
  if (folder.back() != '/') folder += '/';
  std::string pattern = folder + kTemporaryPrefix + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkstemp(buffer.data());
  if (fd < 0) return nullptr;
  ::fchmod(fd, 0644);
  name = buffer.data();
  std::FILE* f = ::fdopen(fd, "wb");
  if (f == nullptr) {
    ::close(fd);
    ::unlink(name.c_str());
  }
  return f;
}

// libpng reports errors by longjmp; nothing with a destructor lives across it.
bool encode(std::FILE* f, const platform::Screen& s) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  constexpr int w = platform::kGraphicsWidth, h = platform::kGraphicsHeight;
  static thread_local std::array<png_byte, w / 2> row;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, 16> palette{};
  for (int i = 0; i < 16; ++i) {
    const uint32_t rgb = platform::palette_rgb(s, i);
    palette[std::size_t(i)] = {png_byte(rgb >> 16), png_byte(rgb >> 8), png_byte(rgb)};
  }
  png_set_PLTE(png, info, palette.data(), 16);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, Z_RLE);
  png_set_compression_buffer_size(png, 1 << 16);
  png_write_info(png, info);
  const bool complete = s.pixels.size() >= std::size_t(w) * h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; x += 2) {
      const std::size_t at = std::size_t(y) * w + std::size_t(x);
      const uint8_t a = complete ? s.pixels[at] & 15 : 0;
      const uint8_t b = complete ? s.pixels[at + 1] & 15 : 0;
      row[std::size_t(x / 2)] = png_byte((a << 4) | b);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_picture(const std::string& path, std::string& error) {
  std::string temporary;
  std::FILE* f = open_temporary(path, temporary);
  if (f == nullptr) {
    error =
        std::string("cannot create a picture in ") + folder_of(path) + ": " + std::strerror(errno);
    return false;
  }
  const bool encoded = encode(f, platform::screen());
  const int saved = errno;
  const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
  const bool closed = std::fclose(f) == 0;
  if (!encoded || !flushed || !closed) {
    ::unlink(temporary.c_str());
    error = "cannot write " + path + ": " + std::strerror(encoded ? errno : saved);
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot rename the picture to " + path + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool replace_link(const std::string& path, const std::string& link_path, std::string& error) {
  namespace fs = std::filesystem;
  std::string temporary;
  std::FILE* f = open_temporary(link_path, temporary);
  if (f == nullptr) {
    error = "cannot create " + link_path + ": " + std::strerror(errno);
    return false;
  }
  std::fclose(f);
  std::error_code ec;
  // A hard link where the file system has them, else a copy.
  ::unlink(temporary.c_str());
  if (::link(path.c_str(), temporary.c_str()) != 0) {
    fs::copy_file(path, temporary, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      ::unlink(temporary.c_str());
      error = "cannot copy " + path + " to " + link_path + ": " + ec.message();
      return false;
    }
  }
  if (std::rename(temporary.c_str(), link_path.c_str()) != 0) {
    error = "cannot rename to " + link_path + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace sndexport
