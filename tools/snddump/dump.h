// snddump's logic as a library: recognising a sounding file, the text report of its header and
// chain, and the per-echo CSV of the echo physics. main() and the fuzz target both call it.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "sounding.h"

namespace snddump {

inline constexpr const char* kVersion = "snddump " SND_SUITE_VERSION;

// Why a file is not taken as a sounding, or nothing when it is one. A file is a sounding when it
// holds at least the 666-byte SCT and either the SCT's length word is 666, or the first pulse-set
// record at offset 666 is plausible: its index is 0, its length equals 22 + n_echoes x 2W and it
// fits in the file.
std::optional<std::string> not_a_sounding(std::FILE* f, long file_size);

// Writes the header fields, derived values, the chain listing and every problem found to `out`.
// Returns the number of problems.
int write_report(std::FILE* f, long file_size, std::FILE* out);

// Writes the echo CSV to `out`, reading as the viewer's loader does; problems (where reading
// stopped) go to `err` as lines prefixed with `name`. Returns the number of problems.
int write_echoes(std::FILE* f, std::FILE* out, std::FILE* err, const std::string& name);

// The whole command: arguments without the program name. Returns the exit status (0 done, 1 the
// file cannot be opened or the output cannot be written, 2 usage error or not a sounding).
int run(std::span<const std::string> args, std::FILE* out, std::FILE* err);

}  // namespace snddump
