// sndday's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "canvas.h"
#include "day_data.h"
#include "info_options.h"

namespace sndday {

struct Options {
  std::vector<std::string> inputs;  // files and folders (CSV files with --from-csv)
  std::optional<int64_t> from, to;  // UT seconds: the span drawn
  std::string out_dir = ".";
  Format format = Format::Png;
  std::optional<Band> rti;
  bool csv = false;
  bool from_csv = false;
  std::optional<std::string> watch;
  snd::Shard shard;
  bool force = false;
  int jobs = 0;                  // 0: one per core
  int64_t stacked_every = 3600;  // seconds between the stacked ionograms
  bool help = false, version = false;
};

extern const char* const kHelp;

// The options, or nothing with the reason in error.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);

// "2024-03-21" or "2024-03-21T06:30[:00][Z]" as UT seconds.
std::optional<int64_t> parse_time(const std::string& text);
// "4.5-5.5" as a band of MHz.
std::optional<Band> parse_band(const std::string& text);

}  // namespace sndday
