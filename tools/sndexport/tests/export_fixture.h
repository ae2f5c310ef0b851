// What sndexport's end-to-end tests share: the sample soundings, a run of the program with the
// test fonts, the names in a folder, and an exporter left running in the background (the watch
// mode) whose output the test reads while it works on the folders.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/run.h"

namespace exporttest {

inline constexpr const char* kFonts = "FONTS=/usr/share/wine/fonts/";

// sndsynth's samples, written once for the test program and removed at its end.
const std::filesystem::path& samples();

// sndexport run to its end with the test fonts.
testsupport::RunResult sndexport(const std::vector<std::string>& args,
                                 testsupport::RunOptions o = {});

// The names in a folder, sorted.
std::vector<std::string> files_in(const std::filesystem::path& dir);

// The names of sndexport's temporaries in a folder (none may be left).
std::vector<std::string> temporaries_in(const std::filesystem::path& dir);

// The environment that preloads the tests' hooks into sndexport (see open_hooks.cpp).
std::vector<std::string> open_hooks_env();

// sndexport running in the background, its standard output and error in files of log_dir, env
// (NAME=value) added to its environment.
class Background {
 public:
  Background(const std::vector<std::string>& args, const std::filesystem::path& log_dir,
             const std::vector<std::string>& env = {});
  ~Background();  // kills it when still running
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  pid_t pid() const { return pid_; }
  std::string out() const;
  std::string err() const;
  // True once condition holds, checked every millisecond up to seconds.
  static bool wait_for(const std::function<bool()>& condition, double seconds);
  // Its exit status once it ended within seconds (-1 when it ended by a signal).
  std::optional<int> wait_exit(double seconds);

 private:
  pid_t pid_ = -1;
  std::filesystem::path out_, err_;
};

// The chunks of a PNG file's bytes in order, each its type and data with the length and CRC
// around them; nullopt when the bytes are not a signature and whole chunks.
struct PngChunk {
  std::string type, data, whole;
};
std::optional<std::vector<PngChunk>> png_chunks(const std::string& png);

// The keyword and text of each tEXt chunk of a PNG file's bytes.
std::vector<std::pair<std::string, std::string>> png_text(const std::string& png);

// The occurrences of text in s.
std::size_t count(const std::string& s, const std::string& text);

}  // namespace exporttest
