// pulsview: the text-mode browser of one sounding file's header pages, pulse sets and echoes.
#include <cstdio>

#include "info_options.h"
#include "platform/platform.h"
#include "pulsview.h"

namespace {

constexpr const char* kUsage =
    "usage: pulsview [--help | --version]\n"
    "Browses one sounding file of an HF ionosonde: its header pages, its pulse sets and\n"
    "their echoes, and writes them as text reports. Runs in the terminal it is started\n"
    "from, or in a window when there is none; it takes no other arguments.\n"
    "\n"
    "Keys:\n"
    "  data directory   type it, or Enter for the default; Esc ends the program\n"
    "  file list        arrow keys or the mouse to choose, Enter to open, Esc goes back\n"
    "  header pages     any key turns the page, F1 pulse sets and echoes, F2 full report,\n"
    "                   F3 FTR report, Esc back to the data directory\n"
    "  pulse sets       type a pulse-set number and Enter (p and Enter switches the\n"
    "                   polar rows); any key shows more echoes, Esc goes back\n"
    "\n"
    "Environment:\n"
    "  DATADIR    default data directory (unset: the current directory)\n"
    "  TEXTMODE   \"top left bottom right\": the screen area used\n"
    "  LOGDEVICE  log output: stdout, stderr, stdprn or a file to append to\n"
    "  LPT1       where printed reports go: a device, |command or a file\n"
    "  SNDVIDEO   window, terminal or headless (unset: the terminal, else a window)\n"
    "  SNDKEYS    headless input script, or @file\n"
    "  SNDSHOT    headless: PNG screenshot written when the script runs out\n"
    "  SNDMOUSE   0: no mouse\n";

}  // namespace

int main(int argc, char** argv) {
  // --help and --version answer without starting the screen; other arguments are ignored.
  if (snd::answer_info_option(argc, argv, kUsage, "pulsview " SND_SUITE_VERSION)) return 0;
  if (const auto failure = platform::start("pulsview", platform::Preference::TerminalFirst)) {
    std::fputs(failure->message.c_str(), stderr);
    return failure->status;
  }
  for (;;) pv::browse();
}
