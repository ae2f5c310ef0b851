// A preloaded library for the diagnostics test: opening a file named NOISY.SND (open or fopen, as
// the worker opens its sounding) writes two lines on standard error first, as a sanitizer's
// report would in the process drawing it.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

bool is_noisy(const char* path) {
  const char* const kName = "NOISY.SND";
  const std::size_t n = path != nullptr ? std::strlen(path) : 0, k = std::strlen(kName);
  return n >= k && std::strcmp(path + n - k, kName) == 0;
}

void say(const char* path) {
  if (!is_noisy(path)) return;
  const char text[] = "first line of a diagnostic\nsecond line\n";
  [[maybe_unused]] const ssize_t n = ::write(2, text, sizeof text - 1);
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

mode_t mode_of(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode_t(va_arg(args, int)) : 0;
}

using Open = int (*)(const char*, int, ...);
using Fopen = FILE* (*)(const char*, const char*);

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  say(path);
  static const auto real = next<Open>("open");
  return real(path, flags, mode);
}

extern "C" FILE* fopen(const char* path, const char* mode) {
  say(path);
  static const auto real = next<Fopen>("fopen");
  return real(path, mode);
}
