// Helpers shared by the map's source files: the sounding's mode letters and the colour scale of
// the map being drawn.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "map.h"

namespace nr::map_detail {

// First letter of the mode text folded to upper case, 0 for an empty mode.
inline char mode_letter(const snd::Sct& sct) {
  if (sct.mode.empty()) return 0;
  const char c = sct.mode[0];
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}
// True for the stepped-range variants (second letter F, either case).
inline bool stepped_mode(const snd::Sct& sct) {
  return sct.mode.size() > 1 && (sct.mode[1] == 'F' || sct.mode[1] == 'f');
}

// Truncation toward zero to int32, saturated at its limits (NaN gives 0).
inline int32_t trunc_i32(double v) {
  if (std::isnan(v)) return 0;
  if (v <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

}  // namespace nr::map_detail
