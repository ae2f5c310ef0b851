// A preloaded library for sndexport's tests, acting when a worker opens its sounding (open or
// fopen):
// - a file named NOISY.SND writes two lines on standard error first, as a sanitizer's report
//   would in the thread drawing it;
// - a file named $SNDEXPORT_TEST_HOLD_NAME waits while the file $SNDEXPORT_TEST_HOLD_WHILE
//   exists, after adding a line to $SNDEXPORT_TEST_HOLD_LOG: an export held in the act, for as
//   long as the test wants.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool named(const char* path, const char* name) {
  if (path == nullptr || name == nullptr || *name == '\0') return false;
  const std::size_t n = std::strlen(path), k = std::strlen(name);
  return n >= k && std::strcmp(path + n - k, name) == 0 && (n == k || path[n - k - 1] == '/');
}

void act(const char* path) {
  if (named(path, "NOISY.SND")) {
    const char text[] = "first line of a diagnostic\nsecond line\n";
    [[maybe_unused]] const ssize_t n = ::write(2, text, sizeof text - 1);
  }
  const char* hold = std::getenv("SNDEXPORT_TEST_HOLD_WHILE");
  struct stat st {};
  if (!named(path, std::getenv("SNDEXPORT_TEST_HOLD_NAME")) || hold == nullptr ||
      ::stat(hold, &st) != 0)
    return;
  if (const char* log = std::getenv("SNDEXPORT_TEST_HOLD_LOG")) {
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      [[maybe_unused]] const ssize_t n = ::write(fd, "held\n", 5);
      ::close(fd);
    }
  }
  while (::stat(hold, &st) == 0) ::usleep(1000);
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

using Open = int (*)(const char*, int, ...);
using Fopen = FILE* (*)(const char*, const char*);

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode_t(va_arg(args, int)) : 0;
  va_end(args);
  act(path);
  static const auto real = next<Open>("open");
  return real(path, flags, mode);
}

extern "C" FILE* fopen(const char* path, const char* mode) {
  act(path);
  static const auto real = next<Fopen>("fopen");
  return real(path, mode);
}
