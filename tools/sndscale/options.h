// sndscale's command line: output format and file, workers, inputs, station and scaler settings.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "info_options.h"
#include "output.h"
#include "scaler.h"
#include "trueheight.h"

namespace sndscale {

enum class Format { Csv, Json, Saoxml };

struct Options {
  Format format = Format::Csv;
  std::string out;                      // empty: standard output
  int workers = 0;                      // 0: one per core
  std::vector<std::string> inputs;      // files and directories, in order
  std::vector<std::string> files_from;  // lists of paths ("-": standard input)
  std::optional<snd::scaler::Station> station;
  snd::scaler::Settings settings;
  std::string manual_dir;  // SNDSCALEDIR: a folder of manual scaling files, looked at first
  snd::Shard shard;        // --shard I/N: this job's share of the sorted inputs
  bool force = false;      // scale even when OUT is newer than every input
  bool profile = false;                         // --profile: true-height profiles too
  std::optional<snd::trueheight::Field> field;  // --field: the station's field for them
  bool help = false;
  bool version = false;
};

// The options of the arguments, or nullopt with error set (a bad argument: status 2).
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);

extern const char* const kHelp;

}  // namespace sndscale
