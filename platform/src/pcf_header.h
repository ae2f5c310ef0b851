// What font selection needs of an X11 PCF bitmap face (family, cell height, average width,
// fixed pitch, Unicode or not), read from the front of the file alone: for a gzip-compressed face
// only the start is inflated, so a folder of faces can be offered without opening them whole.
#pragma once

#include <optional>
#include <string>

namespace fonts {

struct PcfHeader {
  std::string family;    // FAMILY_NAME
  int height = 0;        // font ascent + descent, as FreeType gives the face's one strike
  int width = 0;         // AVERAGE_WIDTH in pixels, rounded
  bool fixed = false;    // every glyph of one width (the accelerators say so)
  bool unicode = false;  // CHARSET_REGISTRY ISO10646 (or ISO8859-1): a Unicode charmap
};

// The header of the PCF file at path (plain or gzip-compressed); nullopt when it is not one or
// is damaged, and the face is then opened whole.
std::optional<PcfHeader> read_pcf_header(const std::string& path);

}  // namespace fonts
