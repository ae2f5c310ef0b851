// Registered bitmap fonts: the faces of the font files a program registers, the selection of one
// by an option text, and the text width and glyph pixels of the selected font.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "font_options.h"

namespace fonts {

// What selection needs to know of one registered face at one size.
struct FaceInfo {
  std::string family;
  std::string file;
  int height = 0;  // pixel height of the character cell (any height when scalable)
  int width = 0;   // average character width in pixels
  bool fixed = false;
  bool scalable = false;
};

class FontRegistry {
 public:
  // to_unicode maps a text byte (code page 437) to Unicode for faces with a Unicode or Windows
  // character set.
  explicit FontRegistry(char32_t (*to_unicode)(uint8_t));
  ~FontRegistry();
  FontRegistry(const FontRegistry&) = delete;
  FontRegistry& operator=(const FontRegistry&) = delete;

  // Registers every face (and every fixed size of it) of the files matching pattern: a directory
  // and a file name with DOS wildcards, matched without regard to case. Files registered before
  // count again without being loaded twice. Returns the number of faces, -1 when there are none.
  int register_pattern(const std::string& pattern);
  void clear();  // forgets every face and the selection

  // Selects a font; returns its index (from 0), -1 when no font matches.
  int select(const FontRequest& request);
  int select(std::string_view options) { return select(parse_font_options(options)); }

  size_t size() const;                       // registered fonts
  const FaceInfo& info(size_t index) const;  // of a registered font or an index select returned

  // Folders of the X11 bitmap faces (Helvetica, Times, Courier) that stand in for the DOS
  // library's helv, tms rmn, courier, modern, roman and script at any registration; by default
  // Debian's 75 and 100 dpi font folders. Drops the stand-ins loaded before.
  void set_stand_in_directories(std::vector<std::string> dirs);
  bool has_selection() const;
  int selected_height() const;  // cell height of the selected font, 0 without one

  // Width in pixels of a text of code page 437 bytes in the selected font.
  int text_width(std::string_view text);
  // Calls plot(u, v) for each set pixel of the text, u along the text from 0 at its left edge,
  // v down from 0 at the top of the character cell. Returns the text width.
  int draw(std::string_view text, const std::function<void(int u, int v)>& plot);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fonts
