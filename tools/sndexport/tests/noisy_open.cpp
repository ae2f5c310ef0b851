// A preloaded library for the diagnostics test: opening a file named NOISY.SND writes two lines
// on standard error first, as a sanitizer's report would in the process drawing it.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

bool is_noisy(const char* path) {
  const char* const kName = "NOISY.SND";
  const std::size_t n = std::strlen(path), k = std::strlen(kName);
  return n >= k && std::strcmp(path + n - k, kName) == 0;
}

void say() {
  const char text[] = "first line of a diagnostic\nsecond line\n";
  [[maybe_unused]] const ssize_t n = ::write(2, text, sizeof text - 1);
}

using Fopen = FILE* (*)(const char*, const char*);

}  // namespace

extern "C" FILE* fopen(const char* path, const char* mode) {
  static const auto real = reinterpret_cast<Fopen>(::dlsym(RTLD_NEXT, "fopen"));
  if (path != nullptr && is_noisy(path)) say();
  return real(path, mode);
}

extern "C" FILE* fopen64(const char* path, const char* mode) {
  static const auto real = reinterpret_cast<Fopen>(::dlsym(RTLD_NEXT, "fopen64"));
  if (path != nullptr && is_noisy(path)) say();
  return real(path, mode);
}
