// Palette PNG of the screen model: 4 bits a pixel, no row filter and a one-pass deflate of runs
// and repeated rows, since the pictures are 16-colour and written once per sounding; the file is
// assembled in memory and written in one go.
#include "picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "deflate_rows.h"
#include "platform/screen.h"

namespace sndexport {

const char* const kTemporaryPrefix = ".sndexport-";

namespace {
constexpr std::size_t kMaxKeyword = 79;
}

namespace {

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// One chunk: length, type, data and the CRC of type and data.
void put_chunk(std::vector<uint8_t>& out, const char (&type)[5], const uint8_t* data,
               std::size_t size) {
  put_u32(out, uint32_t(size));
  const std::size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  if (size > 0) out.insert(out.end(), data, data + size);
  put_u32(out, uint32_t(crc32(0, out.data() + type_at, uInt(size + 4))));
}

// The screen as a PNG file's bytes: 4-bit palette pixels, filter "none" on every row, each row
// packed from the screen model and deflated straight into the IDAT chunk.
bool encode(std::span<const uint8_t> pixels, const Palette& rgb, std::vector<uint8_t>& png,
            const PictureText& text) {
  constexpr int w = platform::kGraphicsWidth, h = platform::kGraphicsHeight;
  constexpr std::size_t stride = 1 + w / 2;
  const bool complete = pixels.size() >= std::size_t(w) * h;

  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  png.assign(std::begin(kSignature), std::end(kSignature));
  std::vector<uint8_t> header;
  put_u32(header, w);
  put_u32(header, h);
  header.insert(header.end(),
                {4, 3, 0, 0, 0});  // 4 bits, palette, deflate, no filter, no interlace
  put_chunk(png, "IHDR", header.data(), header.size());
  std::array<uint8_t, 48> palette{};
  for (int i = 0; i < 16; ++i) {
    const uint32_t entry = rgb[std::size_t(i)];
    palette[std::size_t(3 * i)] = uint8_t(entry >> 16);
    palette[std::size_t(3 * i + 1)] = uint8_t(entry >> 8);
    palette[std::size_t(3 * i + 2)] = uint8_t(entry);
  }
  put_chunk(png, "PLTE", palette.data(), palette.size());
  // Keyword, a NUL, then the text (keywords of 1 to 79 bytes, no NUL in the text).
  std::vector<uint8_t> entry;
  for (const auto& [keyword, value] : text) {
    if (keyword.empty() || keyword.size() > kMaxKeyword || value.find('\0') != std::string::npos)
      return false;
    entry.assign(keyword.begin(), keyword.end());
    entry.push_back(0);
    entry.insert(entry.end(), value.begin(), value.end());
    put_chunk(png, "tEXt", entry.data(), entry.size());
  }

  const std::size_t idat_at = png.size();
  put_u32(png, 0);  // the length, known at the end
  png.insert(png.end(), {'I', 'D', 'A', 'T'});
  {
    // Two rows in turn: the deflater copies from the one before.
    std::array<std::array<uint8_t, stride>, 2> rows{};
    RowDeflater deflater(png, stride);
    for (int y = 0; y < h; ++y) {
      uint8_t* row = rows[std::size_t(y & 1)].data();
      row[0] = 0;
      if (complete) {
        const uint8_t* px = pixels.data() + std::size_t(y) * w;
        for (int x = 0; x < w / 2; ++x)
          row[1 + x] = uint8_t(((px[2 * x] & 15) << 4) | (px[2 * x + 1] & 15));
      }
      deflater.add_row(row);
    }
    deflater.finish();
  }
  const std::size_t data_size = png.size() - idat_at - 8;
  if (data_size > 0x7FFFFFFFu) return false;
  for (int k = 0; k < 4; ++k) png[idat_at + std::size_t(k)] = uint8_t(data_size >> (24 - 8 * k));
  put_u32(png, uint32_t(crc32(0, png.data() + idat_at + 4, uInt(data_size + 4))));
  put_chunk(png, "IEND", nullptr, 0);
  return true;
}

// A screen's pixels and its palette as 8-bit RGB.
bool encode_screen_model(const platform::Screen& s, std::vector<uint8_t>& png,
                         const PictureText& text) {
  Palette rgb{};
  for (int i = 0; i < 16; ++i) rgb[std::size_t(i)] = platform::palette_rgb(s, i);
  return encode(s.pixels, rgb, png, text);
}

}  // namespace

bool encode_picture(std::span<const uint8_t> pixels, const Palette& rgb, std::vector<uint8_t>& png,
                    const PictureText& text) {
  return encode(pixels, rgb, png, text);
}

bool encode_picture(const platform::Screen& screen, std::vector<uint8_t>& png,
                    const PictureText& text) {
  return encode_screen_model(screen, png, text);
}

bool encode_screen(std::vector<uint8_t>& png, const PictureText& text) {
  return encode_screen_model(platform::screen(), png, text);
}

bool create_temporary(const std::string& final_path, TemporaryPicture& t, std::string& error) {
  std::string folder = folder_of(final_path);
  if (folder.back() != '/') folder += '/';
  std::string pattern = folder + kTemporaryPrefix + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot create a picture in " + folder_of(final_path) + ": " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0644);
  t = {buffer.data(), final_path, fd};
  return true;
}

bool write_png(int fd, const std::vector<uint8_t>& png, const std::string& final_path,
               std::string& error) {
  for (std::size_t done = 0; done < png.size();) {
    const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot write " + final_path + ": " + std::strerror(n < 0 ? errno : ENOSPC);
      return false;
    }
    done += std::size_t(n);
  }
  return true;
}

bool commit_temporary(TemporaryPicture& t, std::string& error) {
  const bool closed = t.fd < 0 || ::close(t.fd) == 0;
  const int close_error = errno;
  t.fd = -1;
  if (!closed) {
    error = "cannot write " + t.final_path + ": " + std::strerror(close_error);
  } else if (std::rename(t.path.c_str(), t.final_path.c_str()) != 0) {
    error = "cannot rename the picture to " + t.final_path + ": " + std::strerror(errno);
  } else {
    t.path.clear();
    return true;
  }
  discard_temporary(t);
  return false;
}

void discard_temporary(TemporaryPicture& t) {
  if (t.fd >= 0) ::close(t.fd);
  t.fd = -1;
  if (!t.path.empty()) ::unlink(t.path.c_str());
  t.path.clear();
}

void forget_temporary(TemporaryPicture& t) {
  if (!t.path.empty()) ::unlink(t.path.c_str());
  t.path.clear();
}

bool write_picture(const std::string& path, std::string& error) {
  TemporaryPicture t;
  if (!create_temporary(path, t, error)) return false;
  static thread_local std::vector<uint8_t> png;
  if (!encode_screen_model(platform::screen(), png, {})) {
    error = "cannot encode the picture " + path;
    discard_temporary(t);
    return false;
  }
  if (!write_png(t.fd, png, path, error)) {
    discard_temporary(t);
    return false;
  }
  return commit_temporary(t, error);
}

bool replace_link(const std::string& path, const std::string& link_path, std::string& error) {
  namespace fs = std::filesystem;
  // A rename onto a name of the same file does nothing and would leave the temporary.
  struct stat from {
  }, to{};
  if (::stat(path.c_str(), &from) == 0 && ::stat(link_path.c_str(), &to) == 0 &&
      from.st_dev == to.st_dev && from.st_ino == to.st_ino)
    return true;
  TemporaryPicture t;
  if (!create_temporary(link_path, t, error)) {
    error = "cannot create " + link_path + ": " + error;
    return false;
  }
  ::close(t.fd);
  t.fd = -1;
  // A hard link where the file system has them, else a copy.
  ::unlink(t.path.c_str());
  if (::link(path.c_str(), t.path.c_str()) != 0) {
    std::error_code ec;
    fs::copy_file(path, t.path, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      error = "cannot copy " + path + " to " + link_path + ": " + ec.message();
      discard_temporary(t);
      return false;
    }
  }
  if (std::rename(t.path.c_str(), link_path.c_str()) != 0) {
    error = "cannot rename to " + link_path + ": " + std::strerror(errno);
    discard_temporary(t);
    return false;
  }
  // Should link_path have become a name of the same file meanwhile, the rename did nothing.
  struct stat left {};
  if (::lstat(t.path.c_str(), &left) == 0) ::unlink(t.path.c_str());
  return true;
}

}  // namespace sndexport
