// Shared pieces of the in-process program targets: the headless platform started once, a fresh
// input script for every run, and a private directory holding the run's input as a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

// Starts the platform on the headless presenter for the named program (once per process).
void start_headless(const char* program);

// Replaces the input script and forgets every key still queued from the previous run.
void run_script(const std::string& script);

// The input written as the only file of a private directory (removed at exit).
class InputFile {
 public:
  explicit InputFile(const char* name);
  const std::string& dir() const { return dir_; }  // ends in "/"
  const std::string& path() const { return path_; }
  void write(const uint8_t* data, size_t size) const;

 private:
  std::string dir_;
  std::string path_;
};

// A parameter from the input's last bytes (0 when the input is shorter), so the fuzzer steers
// it while every seed file stays a plain file.
unsigned steer(const uint8_t* data, size_t size, size_t back, unsigned limit);

// Stops the run as a finding: the fuzzer writes the input that got here.
[[noreturn]] void finding(const char* what);

}  // namespace fuzzing
