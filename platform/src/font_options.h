// The option text of a font selection, as the DOS graphics library took it: t'name' typeface,
// hN height and wN width in pixels, f fixed, p proportional, v vector, r raster, b best fit and
// nN font number; letters in any case and any order, blanks and stray quotes between.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fonts {

struct FontRequest {
  std::optional<std::string> typeface;  // as written, without the quotes
  std::optional<int> height;            // pixels
  std::optional<int> width;             // pixels
  std::optional<bool> fixed;            // true: f (fixed pitch), false: p (proportional)
  std::optional<bool> vector;           // true: v (scalable), false: r (raster)
  bool best_fit = false;                // b
  std::optional<int> number;            // nN: the N-th registered font, from 1
};

// Reads an option text; letters it does not know are passed over.
FontRequest parse_font_options(std::string_view text);

}  // namespace fonts
