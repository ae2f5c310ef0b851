// The set of sample files sndsynth writes: names as the sounder gives them (8.3, ordered by
// time), a one-line description, the file bytes, and what each was built to show.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sites.h"

namespace sndsynth {

enum class Damage {
  None,
  SctLength,      // SCT length word 665
  CountMismatch,  // pct_count disagrees with the chain
  RecordTooLong,  // the last record's length claims more bytes than the file holds
  ZeroThenJunk,   // the chain ends in a zero length word followed by junk
  CutInEchoes,    // the file ends in the middle of the last pulse set's echoes
  SctOnly,        // the file ends right after the SCT
  NotSounding,    // a text file
  Product,        // a derived product file whose extension the viewer skips
};

struct SampleFile {
  std::string name;
  std::string description;
  std::vector<uint8_t> bytes;
  Damage damage = Damage::None;
  std::optional<SiteId> site;                        // site whose clusters the echoes show
  std::optional<std::array<double, 4>> gain_ratios;  // designed X/Y ratios
};

// Excess bytes the too-long record claims, junk bytes after the zero word, pct_count excess.
inline constexpr int kRecordExcess = 40;
inline constexpr int kJunkBytes = 200;
inline constexpr int kCountExcess = 7;

// Every sample file, in time order. Deterministic.
std::vector<SampleFile> build_samples();

}  // namespace sndsynth
