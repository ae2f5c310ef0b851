// tracepen: plots the raw samples of one pulse of one pulse set of a sounding file, driven by
// short typed commands under the plot.
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "commands.h"
#include "datafile.h"
#include "fatal.h"
#include "geometry.h"
#include "info_options.h"
#include "platform/gfx.h"
#include "platform/platform.h"
#include "plot.h"
#include "screens.h"
#include "settings.h"
#include "sndgio.h"

namespace {

using namespace tracepen;

constexpr const char* kUsage =
    "usage: tracepen [--help | --version]\n"
    "Plots the raw receiver samples of one pulse of one pulse set of an HF ionosonde's\n"
    "sounding file against range bin: in-phase, quadrature, RMS, polar, mean square and\n"
    "phase. Runs in a window; it takes no other arguments.\n"
    "\n"
    "Keys:\n"
    "  data directory   type it, or Enter for the default; Esc ends the program\n"
    "  file list        arrow keys to choose, Enter to open, Esc goes back\n"
    "  under the plot   type a command and Enter; ? lists them. For example st 10,\n"
    "                   en 200, mi -500, ma 500, rx 2, ps 17, pu 3, mo x|y|xy|r|p|pb|m|mb,\n"
    "                   lo for another file, ex to end\n"
    "\n"
    "Environment:\n"
    "  DATADIR    default data directory (unset: the current directory)\n"
    "  FONTS      directory of the .FON bitmap fonts (asked for when unset)\n"
    "  SNDVIDEO   window, terminal or headless (unset: a window where there is a display)\n"
    "  SNDKEYS    headless input script, or @file\n"
    "  SNDSHOT    headless: PNG screenshot written when the script runs out\n";

// The screen state found at start-up, put back at the end.
struct StartState {
  int16_t mode = 0;
  int16_t rows = 0;
  int16_t cursor = 0;
};

// What the command loop ended with.
enum class LoopEnd { Exit, Load };

LoopEnd command_loop(const DataFile& file, Settings& settings, const Areas& areas, int rows) {
  const FileLimits limits{file.receivers(), file.pulses(), file.pulse_sets()};
  bool draw = true;
  for (;;) {
    if (draw) plotpulse(file, settings, areas, rows);
    snd::wprintf("\n ? > ");
    const char* line = snd::lineinput("");
    const Action action = run_command(line, limits, settings);
    draw = true;
    switch (action) {
      case Action::Exit:
        return LoopEnd::Exit;
      case Action::Load:
        return LoopEnd::Load;
      case Action::Que:
        snd::wprintf("  Que ?");
        draw = false;
        break;
      case Action::Help:
        show_help();
        set_graphics_mode();
        break;
      case Action::Plot:
        break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // --help and --version answer without starting the screen; other arguments are ignored.
  if (snd::answer_info_option(argc, argv, kUsage,
                              "tracepen " SND_SUITE_VERSION " (TRACEPEN V2.02)"))
    return 0;
  if (const auto failure = platform::start("tracepen", platform::Preference::WindowFirst)) {
    std::fputs(failure->message.c_str(), stderr);
    return failure->status;
  }
  const gfx::VideoConfig start_config = gfx::getvideoconfig();
  const StartState start{start_config.mode, start_config.numtextrows, gfx::gettextcursor()};

  Settings settings;  // kept across plots and data files
  DataFile file;
  std::optional<Areas> areas;
  int rows = 0;
  for (;;) {
    const std::optional<std::string> path = choose_data_file();
    if (!path) break;
    file.close();
    if (!file.open(*path)) fatal(kFatalOpen, path->c_str(), __LINE__);
    prepare_fonts();
    set_graphics_mode();
    if (!areas) {
      const gfx::VideoConfig vc = gfx::getvideoconfig();
      areas = compute_areas(vc.numxpixels, vc.numypixels, vc.numtextrows);
      rows = vc.numtextrows;
    }
    if (command_loop(file, settings, *areas, rows) == LoopEnd::Exit) break;
  }
  gfx::setvideomoderows(start.mode, start.rows);
  gfx::settextcursor(start.cursor);
  platform::exit(2);
}
