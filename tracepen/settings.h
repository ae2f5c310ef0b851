// The plot settings of a run, the command and mode tables, and the per-file facts the
// commands and plots need.
#pragma once

#include <cstdint>

namespace tracepen {

// Plot modes, in the order of the mode table.
enum Mode : uint16_t {
  kModeX = 0,
  kModeY = 1,
  kModeXY = 2,
  kModeRms = 3,
  kModePolar = 4,
  kModePolarBoth = 5,
  kModeMs = 6,
  kModeMsBoth = 7,
};
constexpr int kModes = 8;

// What is plotted; one record for the whole run, kept across plots and data files.
struct Settings {
  int16_t receiver = 0;   // from 0
  int16_t pulse = 0;      // within the pulse set, from 0
  int16_t pulse_set = 0;  // within the file, from 0
  uint16_t mode = kModePolarBoth;
  int16_t start = 0;  // first range bin plotted
  int16_t end = 100;  // range bin at which the plot stops
  int32_t maximum = 2048;
  int32_t minimum = -2048;
};

// Command indexes of the command table.
enum Command {
  kCmdExit = 0,
  kCmdQuit = 1,
  kCmdLoad = 2,
  kCmdFile = 3,
  kCmdStart = 4,
  kCmdEnd = 5,
  kCmdMinimum = 6,
  kCmdMaximum = 7,
  kCmdRx = 8,
  kCmdReceiver = 9,
  kCmdPulseSet = 10,
  kCmdPulse = 11,
  kCmdHelpMark = 12,
  kCmdHelp = 13,
  kCmdMode = 14,
};

// Keyword lists end with nullptr, as the keyword matcher takes them.
extern const char* const kCommandWords[];
extern const char* const kCommandHelp[];
extern const char* const kModeWords[];
extern const char* const kModeHelp[];

// The Y range the Mo[de] command sets for each mode.
struct YRange {
  int32_t maximum;
  int32_t minimum;
};
extern const YRange kModeRange[kModes];

// What the commands limit their numbers against.
struct FileLimits {
  int receivers = 0;
  int pulses = 0;
  int pulse_sets = 0;
};

}  // namespace tracepen
