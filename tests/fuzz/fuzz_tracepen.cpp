// libFuzzer target: tracepen in-process on the headless presenter: the input opened as its data
// file, the settings changed through the plot commands the input's last bytes choose, and the
// plot drawn in the mode they choose.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "commands.h"
#include "datafile.h"
#include "fuzz_harness.h"
#include "geometry.h"
#include "platform/gfx.h"
#include "plot.h"
#include "screens.h"
#include "settings.h"

namespace {

using namespace tracepen;

const fuzzing::InputFile& input() {
  static const fuzzing::InputFile file("input.snd");
  return file;
}

struct Screen {
  Areas areas;
  int rows = 0;
};
Screen screen;

// The words of the Mo[de] command, in mode order.
constexpr const char* kModeCommands[kModes] = {"X", "Y", "XY", "R", "P", "PB", "M", "MB"};

unsigned steer16(const uint8_t* data, size_t size, size_t back) {
  return fuzzing::steer(data, size, back, 256) << 8 | fuzzing::steer(data, size, back + 1, 256);
}

int32_t steer32(const uint8_t* data, size_t size, size_t back) {
  return static_cast<int32_t>(steer16(data, size, back) << 16 | steer16(data, size, back + 2));
}

void command(const std::string& line, const FileLimits& limits, Settings& s) {
  if (run_command(line.c_str(), limits, s) != Action::Plot) fuzzing::finding("command not taken");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::start_headless("tracepen");
  if (!std::getenv("FONTS")) setenv("FONTS", default_font_directory().c_str(), 1);
  prepare_fonts();
  set_graphics_mode();
  const gfx::VideoConfig vc = gfx::getvideoconfig();
  screen.areas = compute_areas(vc.numxpixels, vc.numypixels, vc.numtextrows);
  screen.rows = vc.numtextrows;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzzing::steer;
  input().write(data, size);
  DataFile file;
  if (!file.open(input().path())) fuzzing::finding("cannot open the input file");
  const FileLimits limits{file.receivers(), file.pulses(), file.pulse_sets()};

  // Settings as the commands give them. The plotted range stays within 1024 range bins so that a
  // run stays short.
  Settings s;
  const int start = static_cast<int16_t>(steer16(data, size, 0));
  command("Rx " + std::to_string(steer(data, size, 2, 8)), limits, s);
  command("Pu " + std::to_string(steer(data, size, 3, 16)), limits, s);
  command("PS " + std::to_string(steer(data, size, 4, 256)), limits, s);
  command("St " + std::to_string(start), limits, s);
  command("En " + std::to_string(start + static_cast<int>(steer(data, size, 5, 256)) * 4), limits,
          s);
  command(std::string("Mo ") + kModeCommands[steer(data, size, 6, kModes)], limits, s);
  // An own Y range anywhere in 32 bits (a maximum typed past them wraps as the command reads it),
  // no wider than some 65 ticks: the tick step stops at 100,000, so a range of 2^32 draws 40,000
  // labels.
  if (steer(data, size, 7, 4) == 0) {
    const int64_t minimum = steer32(data, size, 8);
    const int64_t maximum = minimum + int64_t{steer16(data, size, 12)} * 100;
    command("Mi " + std::to_string(minimum), limits, s);
    command("Ma " + std::to_string(maximum), limits, s);
  }

  // The program ends with its fatal report where the chain misses a later pulse set it counted;
  // pulse set 0 (in a file without any, a header of zeros) is always plotted.
  if (s.pulse_set != 0 && file.find(s.pulse_set) == 0)
    fuzzing::finding("a counted pulse set cannot be found");
  plotpulse(file, s, screen.areas, screen.rows);
  return 0;
}
