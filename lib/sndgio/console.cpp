// Small console routines without screen or keyboard: numbers with thousands separators, the
// free space of a directory's file system, and environment variables set for the run.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <list>
#include <new>
#include <string>

#include "sndgio.h"

namespace snd {

const char* lcommas(int32_t value) {
  static char buffer[24];
  // Negative values: a minus sign before the grouped digits of the magnitude.
  const bool negative = value < 0;
  int64_t v = negative ? -static_cast<int64_t>(value) : value;
  const int r1 = static_cast<int>(v % 1000);
  v /= 1000;
  const int r2 = static_cast<int>(v % 1000);
  v /= 1000;
  const int r3 = static_cast<int>(v % 1000);
  v /= 1000;
  char digits[20];
  std::snprintf(digits, sizeof digits, "%03i,%03i,%03i,%03i", static_cast<int>(v), r3, r2, r1);
  const char* p = digits;
  while (*p == '0' || *p == ',') ++p;
  if (*p == '\0') --p;  // all zeros: keep the last "0"
  std::snprintf(buffer, sizeof buffer, "%s%s", negative ? "-" : "", p);
  return buffer;
}

int32_t freespace(const char* path) {
  // A path is a directory, taken relative to the current one; blank or empty means the current
  // directory. The directory is entered for the query, as a drive was made current on DOS, and
  // the current directory is restored afterwards.
  if (path == nullptr) path = "";
  while (*path == ' ') ++path;
  std::string dir = *path != '\0' ? path : ".";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();

  // The way back is held open rather than by name, so it works at any depth of directories.
  const int saved = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (saved < 0) return -1;
  struct statvfs fs {};
  const bool ok = ::chdir(dir.c_str()) == 0 && ::statvfs(".", &fs) == 0;
  if (::fchdir(saved) != 0) {
    // Nothing sensible is left to do: the directory we came from cannot be entered again.
  }
  ::close(saved);
  if (!ok) return -1;
  const long double bytes =
      static_cast<long double>(fs.f_bavail) * static_cast<long double>(fs.f_frsize);
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  return bytes >= kMax ? kMax : static_cast<int32_t>(bytes);
}

int setenvvar(const char* name, const char* value) {
  // The environment keeps pointers to these texts, so they live until the process ends.
  static std::list<std::string> kept;
  constexpr size_t kBuffer = 260;
  if (name == nullptr || value == nullptr) return -4;
  try {
    std::string entry = std::string(name) + "=" + value;
    if (entry.size() >= kBuffer) return -3;  // would not fit the 260-character buffer: refused
    kept.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (::putenv(kept.back().data()) != 0) {
    kept.pop_back();
    return -3;
  }
  return 0;
}

}  // namespace snd
