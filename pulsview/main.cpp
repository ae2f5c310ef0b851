// pulsview: the text-mode browser of one sounding file's header pages, pulse sets and echoes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "info_options.h"
#include "platform/platform.h"
#include "pulsview.h"

namespace {

constexpr const char* kScreenVersion = "Pulsview 6.08";

constexpr const char* kHelp =
    "usage: pulsview [-h | --help | --version] [FILE | DIR]\n"
    "Browses one sounding file of an HF ionosonde: its header pages, its pulse sets and\n"
    "their echoes, and writes them as text reports. Runs in the terminal it is started\n"
    "from, or in a window when there is none. FILE opens that file at once; DIR answers\n"
    "the data directory question; either becomes the default directory afterwards.\n"
    "\n"
    "Keys:\n"
    "  data directory   type it, or Enter for the default; Esc ends the program\n"
    "  file list        arrow keys or the mouse to choose, Enter to open, Esc goes back\n"
    "  header pages     any key turns the page, F1 pulse sets and echoes, F2 full report,\n"
    "                   F3 FTR report, Esc back to the data directory\n"
    "  pulse sets       type a pulse-set number and Enter (p and Enter switches the\n"
    "                   polar rows); any key shows more echoes, Esc goes back\n"
    "The header pages of a file with several scenarios need up to 49 rows; a smaller\n"
    "screen says how many rows the file needs and passes it over.\n"
    "\n"
    "Environment:\n"
    "  DATADIR        default data directory (unset: the current directory)\n"
    "  TEXTMODE       \"top left bottom right\": the screen area used\n"
    "  SNDREPORTUTF8  1: write the reports as UTF-8 instead of code page 437 bytes (the\n"
    "                 same text, the degree, micro and phi signs as today's editors read them)\n"
    "  LOGDEVICE      log output: stdout, stderr, stdprn or a file to append to\n"
    "  LPT1           where printed reports go: a device, |command or a file\n"
    "  SNDVIDEO       window, terminal or headless (unset: the terminal, else a window)\n"
    "  SNDKEYS        headless input script, or @file\n"
    "  SNDSHOT        headless: PNG screenshot written when the script runs out\n"
    "  SNDMOUSE       0: no mouse\n"
    "\n"
    "Exit status: 0 ended at the data directory question (or at the damaged-header warning),\n"
    "1 the chosen file cannot be opened, memory ran out or no screen can start, 2 bad\n"
    "arguments, 3 a headless key script ran out, 128 + N ended by signal N.\n";

}  // namespace

int main(int argc, char** argv) {
  // Help, version and bad arguments answer without starting the screen.
  const std::string version = snd::version_line("pulsview", kScreenVersion);
  const snd::CommandLine line =
      snd::parse_command_line(argc, argv, {"pulsview", kHelp, version.c_str(), true});
  if (!line.run) return line.status;
  if (line.place) {
    pv::pass.start_directory = line.place->directory;
    pv::pass.start_file = line.place->file;
    pv::pass.start_at_directory = !line.place->file;
  }
  if (const char* utf8 = std::getenv("SNDREPORTUTF8"); utf8 && std::strcmp(utf8, "1") == 0)
    pv::pass.report_encoding = pv::ReportEncoding::Utf8;
  if (const auto failure = platform::start("pulsview", platform::Preference::TerminalFirst)) {
    std::fputs(failure->message.c_str(), stderr);
    return failure->status;
  }
  for (;;) pv::browse();
}
