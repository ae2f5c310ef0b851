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

constexpr const char* kScreenVersion = "TRACEPEN V2.02";

constexpr const char* kHelp =
    "usage: tracepen [-h | --help | --version] [FILE | DIR]\n"
    "Plots the raw receiver samples of one pulse of one pulse set of an HF ionosonde's\n"
    "sounding file against range bin: in-phase, quadrature, RMS, polar, mean square and\n"
    "phase. Runs in a window. FILE is plotted at once; DIR answers the data directory\n"
    "question; either becomes the default directory of lo (another file) afterwards.\n"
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
    "  SNDSHOT    headless: PNG screenshot written when the script runs out\n"
    "\n"
    "Exit status: 2 ended by ex or q (or Esc at the data directory question), and also\n"
    "for bad arguments; 1 the fatal report (the file cannot be opened, no fonts, no\n"
    "graphics mode) or no screen can start; 3 a headless key script ran out; 128 + N\n"
    "ended by signal N.\n";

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
  // Help, version and bad arguments answer without starting the screen.
  const std::string version = snd::version_line("tracepen", kScreenVersion);
  const snd::CommandLine line =
      snd::parse_command_line(argc, argv, {"tracepen", kHelp, version.c_str(), true});
  if (!line.run) return line.status;
  ChoiceStart first_choice;
  if (line.place) first_choice = {line.place->directory, line.place->file, !line.place->file};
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
    const std::optional<std::string> path = choose_data_file(first_choice);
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
