// novareel: start-up (mouse, the viewer's screen, the font question) and the end of the run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app.h"
#include "display.h"
#include "input.h"
#include "loader.h"
#include "platform/dos.h"
#include "platform/font_paths.h"
#include "platform/gfx.h"
#include "platform/platform.h"
#include "sndgio.h"

namespace nr {

namespace {

constexpr const char* kModule = "NR_MAIN";
constexpr const char* kVersion = "3.01";
constexpr const char* kFontFiles = "*.FON";

// The font directory: FONTS, or the answer to the question.
std::string font_directory() {
  if (const char* env = std::getenv("FONTS"); env != nullptr) return env;
  snd::wprintf("No '%s' enviroment variable set.\n\nWhich directory is %s in ? > ", "FONTS",
               kFontFiles);
  const char* answer = snd::lineinput(fonts::default_font_directory().c_str());
  if (answer == nullptr) fatal_error(1, kFontFiles, __LINE__, kModule);
  return answer;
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

  if (const auto failure = set_up_screen(font_directory))
    fatal_error(failure->code, failure->text.c_str(), failure->line, kModule);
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
