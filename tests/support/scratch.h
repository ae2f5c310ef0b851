// A scratch directory for one test: made empty at the start, removed at the end (kept when the
// test failed, to look at what it left).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class ScratchDir {
 public:
  // Named after the prefix, the process and the running test.
  explicit ScratchDir(const std::string& prefix);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A file's whole contents ("" when it cannot be read) and its lines.
std::string read_file(const std::filesystem::path& path);
std::vector<std::string> read_lines(const std::filesystem::path& path);

}  // namespace testsupport
