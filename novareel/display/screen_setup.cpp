// The viewer's screen: graphics mode, cell size, window records, fonts, palette and map layout.
#include <cstdlib>
#include <string>

#include "display.h"
#include "map.h"
#include "platform/gfx.h"
#include "sndgio.h"

namespace nr {

namespace {

constexpr const char* kFontFiles = "*.FON";
constexpr const char* kFontOptions = "b h10 t'courier'";

// Palette entries as 0x00BBGGRR with 6-bit parts.
constexpr int32_t rgb(int r, int g, int b) {
  return (int32_t(b) << 16) | (int32_t(g) << 8) | int32_t(r);
}

}  // namespace

// The five window records from the template (rows 1 to R, columns 1 to 80, frame 3, text 7).
void build_window_records(ScreenInfo& s) {
  const int16_t rows = s.text_rows;
  const snd::winspec base{1, 1, rows, 80, 3, 7, 0, ""};
  for (snd::winspec& w : s.windows) w = base;
  s.windows[kMessageWindow] = {1, 1, 4, 80, 3, 7, 0, "NOVAREEL 3.01 "};
  const int16_t main_right = s.mouse_present ? 74 : 80;
  s.windows[kMainWindow] = {5, 1, rows, main_right, 0, 7, 0, ""};
  if (s.mouse_present) s.windows[kLegendWindow] = {5, 75, rows, 80, 0, 7, 0, ""};
  const int16_t list_right = s.mouse_present ? 73 : 79;
  s.windows[kFileWindow] = {6, 2, int16_t(rows - 1), list_right, 9, 7, 0, "File Selection"};
  s.windows[kDirWindow] = {6, 2, 11, list_right, 9, 7, 0, "Select Directory"};
}

bool enter_graphics_screen(ScreenInfo& s) {
  if (gfx::setvideomoderows(gfx::kVRes16Color, gfx::kMaxTextRows) == 0) return false;
  const gfx::VideoConfig vc = gfx::getvideoconfig();
  s.pixels_x = vc.numxpixels;
  s.pixels_y = vc.numypixels;
  s.text_cols = vc.numtextcols;
  s.text_rows = vc.numtextrows;
  if (s.text_cols > 0) s.cell_width = int16_t(s.pixels_x / s.text_cols);
  if (s.text_rows > 0) s.cell_height = int16_t(s.pixels_y / s.text_rows);
  build_window_records(s);
  return true;
}

std::optional<SetupFailure> set_up_screen(ViewerContext& ctx,
                                          const std::function<std::string()>& font_directory,
                                          bool register_fonts) {
  ScreenInfo& s = ctx.screen;
  if (!enter_graphics_screen(s)) return SetupFailure{kFatalVideoMode, "", __LINE__};

  if (register_fonts) {
    std::string fonts = font_directory();
    if (fonts.empty() || fonts.back() != '/') fonts += '/';
    fonts += kFontFiles;
    if (gfx::registerfonts(fonts.c_str()) < 0)
      return SetupFailure{kFatalRegisterFonts, fonts, __LINE__};
  }
  if (gfx::setfont(kFontOptions) < 0) return SetupFailure{kFatalSetFont, kFontOptions, __LINE__};

  gfx::remappalette(4, rgb(63, 0, 30));
  gfx::remappalette(8, rgb(63, 35, 0));
  gfx::remappalette(6, rgb(0, 55, 45));

  map_layout(ctx.map, s, main_window_rect(s));
  map_defaults(ctx.map);
  ctx.iono.legend_row = legend_row(std::getenv("TEXTMODE"));
  return std::nullopt;
}

}  // namespace nr
