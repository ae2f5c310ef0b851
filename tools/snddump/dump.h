// snddump's logic as a library: recognising a sounding, the text report of its header and
// chain, and the per-echo CSV of the echo physics, all read through the sounding reader.
// main() and the fuzz target both call it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "sounding_reader.h"

namespace snddump {

inline constexpr const char* kVersion = "snddump 1.0";
// Standard input ("-") is read into memory up to this many bytes.
inline constexpr std::size_t kStdinLimit = std::size_t{256} << 20;
// Zenith angle of arrival beyond which an echo's quality is "off_vertical", degrees.
inline constexpr double kMaxZenithDeg = 45.0;

// Why a source is not taken as a sounding, or nothing when it is one: `opened` is what
// SoundingReader::open gave with SctCheck::None. A sounding holds at least the 666-byte SCT and
// either the SCT's length word is 666, or the first pulse-set record at offset 666 is plausible:
// its index is 0, its length equals 22 + n_echoes x 2W and it fits in the file.
std::optional<std::string> not_a_sounding(snd::SoundingReader& reader, snd::OpenStatus opened);

// Writes the header fields, derived values, the chain listing and every problem found to `out`.
// Memory stays bounded whatever the file holds: problem lines beyond a few thousand wait in a
// temporary file. Returns the number of problems.
int write_report(snd::SoundingReader& reader, std::FILE* out);

// The quality of an echo's arrival position at range_km: "impossible" when its horizontal
// distance exceeds the range (a direction cosine over 1) or is not a number, "off_vertical"
// when it arrives more than kMaxZenithDeg from the vertical, "ok" otherwise.
const char* position_quality(double east_km, double north_km, double range_km);

// Writes the CSV rows of every echo to `out` (after the header row when `header`), reading as
// the viewer's loader does; problems (where reading stopped) go to `err` as lines prefixed with
// `name`. Returns the number of problems.
int write_echoes(snd::SoundingReader& reader, std::FILE* out, std::FILE* err,
                 const std::string& name, bool header = true);

// The whole command: arguments without the program name; `in` is read for a "-" argument.
// Returns the exit status (0 done, 1 a file cannot be opened or read or the output cannot be
// written, 2 usage error or not a sounding; the largest over several files).
int run(std::span<const std::string> args, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace snddump
