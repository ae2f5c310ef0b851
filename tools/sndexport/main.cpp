// sndexport: draws soundings as novareel does and writes each as a 640 x 480 PNG, with N worker
// threads (each with its own screen and viewer contexts), and can keep watching a folder for new
// soundings.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "exporter.h"
#include "options.h"

namespace {

constexpr const char* kVersion = "1.0";

volatile std::sig_atomic_t stop_requested = 0;
int signal_pipe[2] = {-1, -1};

extern "C" void on_stop_signal(int) {
  stop_requested = 1;
  const char c = 's';
  [[maybe_unused]] const ssize_t n = ::write(signal_pipe[1], &c, 1);
}

void help() {
  std::printf(
      "%s\n"
      "Draws ionosonde soundings as novareel shows them and writes 640 x 480 PNG pictures:\n"
      "NAME.png (the ionogram) and NAME-map.png (the Spotgrid map) in OUTDIR (default: .).\n"
      "  --map          the map only          --both     the ionogram and the map\n"
      "  --mouse        the layout with novareel's function-key legend column\n"
      "  -j N           N worker threads (default: one per core)\n"
      "  -o OUTDIR      folder of the pictures (made when missing)\n"
      "  --files-from LIST  the paths of LIST, one a line ('-': standard input)\n"
      "  --watch DIR    after exporting DIR, export each sounding written or moved there and\n"
      "                 keep latest.png (latest-map.png) as the newest whole sounding's picture;\n"
      "                 a file is drawn once it has not changed for the settle time, again\n"
      "                 when it changes (a newer version drops the export of an older one\n"
      "                 still running), and the folder is listed again when the kernel's\n"
      "                 queue of events overflows; when the folder is removed, sndexport says\n"
      "                 so and waits for it to come back; ends on SIGINT or SIGTERM\n"
      "  --settle S     the settle time of --watch in seconds (default: 0.5)\n"
      "Files on the skip list, files that are not regular files (FIFOs, devices) and files the\n"
      "loader passes over are listed with a message.\n"
      "Exit status: 0 every sounding drawn (--watch: also when ended by a signal), 1 some\n"
      "passed over or a signal ended the export, 2 bad arguments.\n"
      "FONTS: folder of the .FON fonts (default: the system's bitmap fonts).\n",
      sndexport::kUsage);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace sndexport;
  std::string error;
  const auto options = parse_options(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "sndexport: %s\n%s\n", error.c_str(), kUsage);
    return 2;
  }
  if (options->help) {
    help();
    return 0;
  }
  if (options->version) {
    std::printf("sndexport %s\n", kVersion);
    return 0;
  }
  if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  const int status = run_export(*options, stop_requested, signal_pipe[0]);
  if (stop_requested) {
    // Workers still drawing are not waited for; everything written is flushed first.
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
