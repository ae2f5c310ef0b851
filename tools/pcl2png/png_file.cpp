// PNG output through libpng, the resolution recorded in the file. libpng's writes go through a
// function of ours that keeps the system's reason for a failed write, which the message gives.
#include "png_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace pcl {

namespace {

constexpr const char* kTemporaryPrefix = ".pcl2png-";

struct Sink {
  std::FILE* file = nullptr;
  int error = 0;  // errno of the first failed write
};

void write_data(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  errno = 0;
  if (std::fwrite(data, 1, size, sink->file) != size) {
    sink->error = errno != 0 ? errno : EIO;
    png_error(png, "write error");
  }
}

// libpng's errors end the encoding without a message of its own: the caller says what failed.
void quiet_error(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

void quiet_warning(png_structp, png_const_charp) {}

void flush_data(png_structp png) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  if (std::fflush(sink->file) != 0 && sink->error == 0) sink->error = errno != 0 ? errno : EIO;
}

// The page as a PNG on file, flushed; false with the system's reason in error_number.
bool encode(std::FILE* file, const Page& page, int& error_number) {
  Sink sink{file, 0};
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error_number = ENOMEM;
    return false;
  }
  std::vector<png_byte> line(size_t(page.width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error_number = sink.error != 0 ? sink.error : EIO;
    return false;
  }
  png_set_write_fn(png, &sink, write_data, flush_data);
  png_set_IHDR(png, info, png_uint_32(page.width), png_uint_32(page.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const auto per_metre = png_uint_32(page.dots_per_inch * 10000 / 254);
  png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      const uint32_t p = page.at(x, y);
      line[size_t(x) * 3] = png_byte(p >> 16);
      line[size_t(x) * 3 + 1] = png_byte(p >> 8);
      line[size_t(x) * 3 + 2] = png_byte(p);
    }
    png_write_row(png, line.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file) != 0 || std::ferror(file)) {
    error_number = sink.error != 0 ? sink.error : errno != 0 ? errno : EIO;
    return false;
  }
  return true;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Written to an open stream that is not ours to replace (standard output, a device, a FIFO).
bool write_to_stream(std::FILE* file, const std::string& name, const Page& page,
                     std::string& error) {
  int error_number = 0;
  if (!encode(file, page, error_number)) {
    error = name + ": " + std::strerror(error_number);
    return false;
  }
  return true;
}

}  // namespace

bool write_png(const std::string& path, const Page& page, std::string& error) {
  if (path == "-") return write_to_stream(stdout, "standard output", page, error);

  // What is there and not a regular file is written as it is: renaming onto /dev/null would
  // replace the device.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
      error = path + ": " + std::strerror(errno);
      return false;
    }
    const bool written = write_to_stream(file, path, page, error);
    const bool closed = std::fclose(file) == 0;
    if (written && !closed) error = path + ": " + std::strerror(errno);
    return written && closed;
  }

  std::string temporary = folder_of(path) + "/" + kTemporaryPrefix + "XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    error = path + ": cannot create a file in " + folder_of(path) + ": " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0644);
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    error = path + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  int error_number = 0;
  bool written = encode(file, page, error_number);
  if (std::fclose(file) != 0 && written) {
    written = false;
    error_number = errno;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    error = path + ": " + std::strerror(error_number);
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = path + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace pcl
