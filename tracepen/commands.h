// The command line under the plot: splitting into words, keyword lookup, number reading and
// the changes each command makes to the settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings.h"

namespace tracepen {

// What the command loop does after a line.
enum class Action {
  Plot,  // settings may have changed: draw again
  Que,   // not understood: "  Que ?" and no new plot
  Exit,  // Ex[it], Q[uit]
  Load,  // Lo[ad], Fi[le]
  Help,  // ?, H[elp]
};

// Words of a line, split at blanks and commas.
std::vector<std::string> split_words(const char* line);

// Decimal number with leading blanks and an optional sign; reading stops at the first
// non-digit and a missing number is 0. Wraps like the fixed-width integers it fills.
int32_t read_long(const char* text);
int16_t read_int(const char* text);

// Carries out one command line (nullptr: the line was abandoned) on the settings.
Action run_command(const char* line, const FileLimits& limits, Settings& settings);

}  // namespace tracepen
