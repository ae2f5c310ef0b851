// novareel: the command line, the start of the platform, the run of the event loop and its end.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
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

constexpr const char* kScreenVersion = "NOVAREEL 3.01";

constexpr const char* kUsage =
    "usage: novareel [-h | --help | --version] [DIR | FILE]\n"
    "Steps through a directory of ionosonde sounding files and draws each as an ionogram or as\n"
    "the Spotgrid map of echo arrival positions. Runs in a window (or, over ssh, in a terminal\n"
    "that shows sixel images). DIR answers the data directory question (its files are\n"
    "listed); FILE is drawn at once, its directory's files around it.\n"
    "\n"
    "Keys:\n"
    "  data directory   type it, or Enter for the default; Esc ends the program\n"
    "  file list        arrow keys or the mouse to choose, Enter to open, Esc goes back\n"
    "  drawing          Down/Up next/previous file, Right/Left jump, F3 ionogram or map,\n"
    "                   F10 movie, F9 or a left click in the graph zoom, F1 help,\n"
    "                   F5-F7 print, F8 another directory, Esc asks whether to exit\n"
    "  scaling overlay  s shows the autoscaled traces and values (and the map's drift) and a\n"
    "                   readout of the frequency and range under the pointer; while it is on:\n"
    "                   m manual scaling: f foF2, x fxF2, e foE, 1 foF1, h h'F, j h'E, n fmin,\n"
    "                   then a click or Enter at the pointer sets it, Del clears the value\n"
    "                   under the pointer, Esc ends; w saves NAME.sao.xml (SAOXML 5.0, also\n"
    "                   saved on leaving the file)\n"
    "\n"
    "Environment:\n"
    "  DATADIR    default data directory (unset: the current directory)\n"
    "  FONTS      folder of the .FON bitmap fonts (asked for when unset)\n"
    "  UTILDIR    folder of the help file NOVAREEL.HLP (unset: beside the program, or\n"
    "             ../share/ionosonde-suite/ where installed)\n"
    "  LPT1       where prints go: a device, |command (e.g. |lp -o raw) or a file\n"
    "  LOGDEVICE  log output: stdout, stderr, stdprn or a file to append to\n"
    "  SNDSCALEDIR  folder of the manual scaling files (unset: beside the soundings)\n"
    "  SNDVIDEO   window, terminal or headless (unset: a window, else the terminal)\n"
    "  SNDKEYS    headless input script, or @file\n"
    "  SNDSHOT    headless: PNG screenshot written when the script runs out\n"
    "  SNDMOUSE   0: no mouse (no legend, the graph the full width)\n"
    "  SNDSIXEL   0: never ask the terminal for sixel graphics, 1: assume it shows them\n"
    "\n"
    "Exit status: 2 ended by the exit question (y) or Esc at the data directory question,\n"
    "and also for bad arguments; 1 the fatal report (no fonts, no graphics mode, an unknown\n"
    "sounding mode) or no screen can start; 3 a headless key script ran out; 128 + N ended\n"
    "by signal N.\n";

}  // namespace

}  // namespace nr

int main(int argc, char** argv) {
  // Help, version and bad arguments answer without starting the screen.
  const std::string version = snd::version_line("novareel", nr::kScreenVersion);
  const snd::CommandLine line =
      snd::parse_command_line(argc, argv, {"novareel", nr::kUsage, version.c_str(), true});
  if (!line.run) return line.status;
  if (const auto failure = platform::start("novareel", platform::Preference::WindowFirst)) {
    std::fputs(failure->message.c_str(), stderr);
    return failure->status;
  }
  // The run's one viewer context. The process ends inside this frame (platform::exit, or the
  // fatal report), so it outlives the exit routines that close its file.
  nr::ViewerContext viewer;
  if (const char* dir = std::getenv("SNDSCALEDIR")) viewer.overlay.scale_dir = dir;
  nr::start_up(viewer);
  const int16_t first_event = line.place
                                  ? nr::start_at(viewer, line.place->directory, line.place->file)
                                  : static_cast<int16_t>(nr::EV_CHOOSE_DIR);
  nr::run_events(viewer, first_event);
  nr::overlay_end_of_run(viewer);
  platform::exit(2);
}
