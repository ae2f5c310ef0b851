// novareel: start-up (mouse, graphics mode, text windows, fonts, palette) and the end of the run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app.h"
#include "dos.h"
#include "font_paths.h"
#include "gfx.h"
#include "input.h"
#include "loader.h"
#include "map.h"
#include "platform.h"
#include "sndgio.h"

namespace nr {

namespace {

constexpr const char* kModule = "NR_MAIN";
constexpr const char* kVersion = "3.01";
constexpr const char* kFontFiles = "*.FON";
constexpr const char* kFontOptions = "b h10 t'courier'";

// Palette entries as 0x00BBGGRR with 6-bit parts.
constexpr int32_t rgb(int r, int g, int b) {
  return (int32_t(b) << 16) | (int32_t(g) << 8) | int32_t(r);
}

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

// The font path: FONTS, or the answer to the question, then a separator and "*.FON".
std::string font_path() {
  std::string dir;
  if (const char* env = std::getenv("FONTS"); env != nullptr) {
    dir = env;
  } else {
    snd::wprintf("No '%s' enviroment variable set.\n\nWhich directory is %s in ? > ", "FONTS",
                 kFontFiles);
    const char* answer = snd::lineinput(fonts::default_font_directory().c_str());
    if (answer == nullptr) fatal_error(1, kFontFiles, __LINE__, kModule);
    dir = answer;
  }
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + kFontFiles;
}

void start_up() {
  ScreenInfo& s = screen_info();
  s.mouse_present = snd::init_mouse() != 0;

  const gfx::VideoConfig text = gfx::getvideoconfig();
  s.text_mode = text.mode;
  s.text_mode_rows = text.numtextrows;
  platform::at_exit([] {
    gfx::displaycursor(gfx::kCursorOn);
    gfx::setvideomoderows(screen_info().text_mode, screen_info().text_mode_rows);
    close_sounding();
  });
  // Device errors already reach the program as failed calls here; there is no DOS prompt to
  // keep off the screen.

  if (gfx::setvideomoderows(gfx::kVRes16Color, gfx::kMaxTextRows) == 0)
    fatal_error(4, "", __LINE__, kModule);
  const gfx::VideoConfig vc = gfx::getvideoconfig();
  s.pixels_x = vc.numxpixels;
  s.pixels_y = vc.numypixels;
  s.text_cols = vc.numtextcols;
  s.text_rows = vc.numtextrows;
  if (s.text_cols > 0) s.cell_width = int16_t(s.pixels_x / s.text_cols);
  if (s.text_rows > 0) s.cell_height = int16_t(s.pixels_y / s.text_rows);
  build_window_records(s);

  const std::string fonts = font_path();
  if (gfx::registerfonts(fonts.c_str()) < 0) fatal_error(2, fonts.c_str(), __LINE__, kModule);
  if (gfx::setfont(kFontOptions) < 0) fatal_error(3, kFontOptions, __LINE__, kModule);

  gfx::remappalette(4, rgb(63, 0, 30));
  gfx::remappalette(8, rgb(63, 35, 0));
  gfx::remappalette(6, rgb(0, 55, 45));

  map_layout(main_window_rect());
  map_defaults();
  redraw_frame();
  snd::show_pointer();
}

void usage(std::FILE* out) {
  std::fprintf(out,
               "Usage: novareel [--help | --version]\n"
               "Graphics viewer for a directory of ionosonde sounding files.\n"
               "Configured by the environment: DATADIR (data directory, default ./),\n"
               "FONTS (folder of the .FON fonts), UTILDIR (folder of NOVAREEL.HLP, with its\n"
               "trailing /), SNDVIDEO (window, terminal or headless), SNDMOUSE=0 (no mouse).\n"
               "In the viewer F1 shows the help; Esc asks whether to exit.\n");
}

}  // namespace

}  // namespace nr

int main(int argc, char** argv) {
  if (argc > 1) {
    if (std::strcmp(argv[1], "--help") == 0) {
      nr::usage(stdout);
      return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
      std::printf("novareel %s\n", nr::kVersion);
      return 0;
    }
    nr::usage(stderr);
    return 1;
  }
  platform::init("novareel", platform::Preference::WindowFirst);
  nr::start_up();
  nr::run_events(nr::EV_CHOOSE_DIR);
  platform::exit(2);
}
