// The headless platform, input scripts and the input file of the program targets.
#include "fuzz_harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/platform.h"
#include "platform/testing.h"

namespace fuzzing {

void start_headless(const char* program) {
  static bool started = false;
  if (started) return;
  started = true;
  setenv("SNDVIDEO", "headless", 1);
  // Start-up reads no key; every run installs its own script.
  setenv("SNDKEYS", "wait(1000)", 1);
  platform::init(program, platform::Preference::TerminalFirst);
}

void run_script(const std::string& script) {
  platform::runtime::reset_input();
  std::string error;
  if (!platform::install_headless(script.c_str(), false, error)) {
    std::fprintf(stderr, "fuzz script: %s\n", error.c_str());
    std::abort();
  }
}

InputFile::InputFile(const char* name) {
  // A memory file system keeps the write of every run cheap.
  const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/sndfuzz.XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  dir_ = pattern + "/";
  path_ = dir_ + name;
  static std::string made;
  made = pattern;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(made, ec);
  });
}

void InputFile::write(const uint8_t* data, size_t size) const {
  std::FILE* f = std::fopen(path_.c_str(), "wb");
  if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
    std::perror(path_.c_str());
    std::abort();
  }
}

unsigned steer(const uint8_t* data, size_t size, size_t back, unsigned limit) {
  return size > back ? data[size - 1 - back] % limit : 0;
}

void finding(const char* what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  std::abort();
}

}  // namespace fuzzing
