// novareel: start-up (mouse, the viewer's screen, the font question) and the end of the run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app.h"
#include "display.h"
#include "info_options.h"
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
std::string font_directory(const ViewerCore& v) {
  if (const char* env = std::getenv("FONTS"); env != nullptr) return env;
  snd::wprintf("No '%s' enviroment variable set.\n\nWhich directory is %s in ? > ", "FONTS",
               kFontFiles);
  const char* answer = snd::lineinput(fonts::default_font_directory().c_str());
  if (answer == nullptr) fatal_error(v, kFatalNoFontDirectory, kFontFiles, __LINE__, kModule);
  return answer;
}

void start_up(ViewerContext& ctx) {
  ScreenInfo& s = ctx.screen;
  s.mouse_present = snd::init_mouse() != 0;

  const gfx::VideoConfig text = gfx::getvideoconfig();
  s.text_mode = text.mode;
  s.text_mode_rows = text.numtextrows;
  platform::at_exit([&ctx] {
    gfx::displaycursor(gfx::kCursorOn);
    gfx::setvideomoderows(ctx.screen.text_mode, ctx.screen.text_mode_rows);
    close_sounding(ctx);
  });
  // Device errors already reach the program as failed calls here; there is no DOS prompt to
  // keep off the screen.

  if (const auto failure = set_up_screen(ctx, [&ctx] { return font_directory(ctx); }))
    fatal_error(ctx, failure->code, failure->text.c_str(), failure->line, kModule);
  redraw_frame(ctx);
  snd::show_pointer();
}

constexpr const char* kUsage =
    "usage: novareel [--help | --version]\n"
    "Steps through a directory of ionosonde sounding files and draws each as an ionogram or as\n"
    "the Spotgrid map of echo arrival positions. Runs in a window (or, over ssh, in a terminal\n"
    "that shows sixel images); it takes no other arguments.\n"
    "\n"
    "Keys:\n"
    "  data directory   type it, or Enter for the default; Esc ends the program\n"
    "  file list        arrow keys or the mouse to choose, Enter to open, Esc goes back\n"
    "  drawing          Down/Up next/previous file, Right/Left jump, F3 ionogram or map,\n"
    "                   F10 movie, F9 or a left click in the graph zoom, F1 help,\n"
    "                   F5-F7 print, F8 another directory, Esc asks whether to exit\n"
    "\n"
    "Environment:\n"
    "  DATADIR    default data directory (unset: the current directory)\n"
    "  FONTS      folder of the .FON bitmap fonts (asked for when unset)\n"
    "  UTILDIR    folder of the help file NOVAREEL.HLP, with its trailing /\n"
    "  LPT1       where prints go: a device, |command (e.g. |lp -o raw) or a file\n"
    "  LOGDEVICE  log output: stdout, stderr, stdprn or a file to append to\n"
    "  SNDVIDEO   window, terminal or headless (unset: a window, else the terminal)\n"
    "  SNDKEYS    headless input script, or @file\n"
    "  SNDSHOT    headless: PNG screenshot written when the script runs out\n"
    "  SNDMOUSE   0: no mouse (no legend, the graph the full width)\n"
    "  SNDSIXEL   0: never ask the terminal for sixel graphics, 1: assume it shows them\n";

}  // namespace

}  // namespace nr

int main(int argc, char** argv) {
  // --help and --version answer without starting the screen; other arguments are ignored.
  const std::string version = std::string("novareel ") + nr::kVersion;
  if (snd::answer_info_option(argc, argv, nr::kUsage, version.c_str())) return 0;
  if (const auto failure = platform::start("novareel", platform::Preference::WindowFirst)) {
    std::fputs(failure->message.c_str(), stderr);
    return failure->status;
  }
  // The run's one viewer context. The process ends inside this frame (platform::exit, or the
  // fatal report), so it outlives the exit routines that close its file.
  nr::ViewerContext viewer;
  nr::start_up(viewer);
  nr::run_events(viewer, nr::EV_CHOOSE_DIR);
  platform::exit(2);
}
