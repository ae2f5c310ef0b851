// sndday: a day (or any span) of soundings at a glance.
#include <cstdio>
#include <string>
#include <vector>

#include "options.h"
#include "run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto o = sndday::parse_options(args, error);
  if (!o) {
    std::fprintf(stderr, "sndday: %s\n%s\n", error.c_str(),
                 "usage: sndday [options] FILE|DIR...  (sndday --help tells more)");
    return 2;
  }
  if (o->help) {
    std::puts(sndday::kHelp);
    return 0;
  }
  if (o->version) {
    std::printf("sndday %s\n", SND_SUITE_VERSION);
    return 0;
  }
  const sndday::IonogramRenderer render;  // stacked ionograms: filled in where drawing is at hand
  return o->watch ? sndday::run_watch(*o, render, stdout, stderr)
                  : sndday::run_batch(*o, render, stdout, stderr);
}
