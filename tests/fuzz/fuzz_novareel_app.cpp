// libFuzzer target: novareel's app layer in-process on the headless presenter, the input as the
// one file of the data directory given on the command line: the event loop draws it, then keys
// the input steers (display mode, P-mode type, data link, map settings, the scaling overlay and
// manual marks, redraws, stepping) run through the key dispatch and the displays, and the exit
// question ends the run. A display's fatal condition ends the loop instead of the process.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app.h"
#include "fuzz_harness.h"
#include "platform/font_paths.h"

namespace {

// Key sequences the input's last byte chooses from; every one ends at the exit question.
constexpr const char* kKeys[] = {
    "F3 F3",                                  // the map and back
    "F11 F11 S-F7",                           // both P-mode plot types, a redraw
    "F3 F12 F3 F12",                          // the map's data link on and off
    "F3 S-F1 S-F2 S-F3 S-F5 S-F6 S-F4",       // the map's settings
    "s F3 F3 s",                              // the scaling overlay on both displays
    "s m f Enter x Enter Del Esc s",           // manual marks, not saved
    "Down Up Right Left Ins Del PgUp PgDn Home End",  // stepping and the delays
    "Enter Enter Enter F2 x",                 // the legend's pages and the settings key
};
// Answers whatever a key left open (a prompt, a message to dismiss) and then quits.
constexpr const char* kQuit = " Esc y Esc y Esc y x Esc y x Esc y Esc y";

struct App {
  fuzzing::InputFile input{"FUZZ.SND"};
  nr::ViewerContext ctx;

  App() {
    setenv("FONTS", fonts::default_font_directory().c_str(), 0);
    fuzzing::start_headless("novareel");
    nr::start_up(ctx);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Never destroyed: the exit routine start-up registers closes its file at the very end.
  static App& app = *new App;
  app.input.write(data, size);
  const unsigned choice = fuzzing::steer(data, size, 0, std::size(kKeys));
  fuzzing::run_script(std::string(kKeys[choice]) + kQuit);
  app.ctx.fatal.reset();
  const int16_t first = nr::start_at(app.ctx, app.input.dir(), std::string("FUZZ.SND"));
  nr::run_events(app.ctx, first, false);
  app.ctx.fatal.reset();
  return 0;
}
