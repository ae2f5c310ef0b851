// sndexport's command line: what to draw, from where, into which folder, with how many workers.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sndexport {

struct Options {
  bool ionogram = true;  // NAME.png
  bool map = false;      // NAME-map.png
  bool mouse = false;    // the layout with the legend column
  int workers = 0;       // 0: one per core
  std::string out_dir = ".";
  std::vector<std::string> inputs;      // files and directories, in order
  std::vector<std::string> files_from;  // lists of paths ("-": standard input)
  std::string watch_dir;                // empty: no watching
  double settle_seconds = 0.5;          // a watched file unchanged this long is drawn
  bool help = false;
  bool version = false;
};

// The options of argv, or nullopt with error set (a bad argument: status 2).
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);

extern const char* const kUsage;

}  // namespace sndexport
