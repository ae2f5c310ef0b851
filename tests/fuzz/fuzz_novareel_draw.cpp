// libFuzzer target: novareel's displays over one input taken as the current sounding file,
// opened through the loader and drawn headless in-process: the ionogram with both P-mode plot
// types, then again after a zoom the input steers; then the Spotgrid map with settings, a zoom
// and a settings key the input steers, linked to that ionogram's limits or not.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "iono.h"
#include "loader.h"
#include "map.h"
#include "platform/gfx.h"
#include "sndgio.h"
#include "sounding.h"
#include "viewer_harness.h"

namespace {

namespace fs = std::filesystem;

// The headless screen, windows and screen record of the viewer, and the file the input
// becomes; made once for the run.
struct Viewer {
  nr::ViewerContext ctx;
  fs::path dir = fs::temp_directory_path() / ("nr_draw_fuzz_" + std::to_string(::getpid()));

  Viewer() {
    std::string error;
    if (!nr::testing::start_viewer_displays(ctx, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    fs::create_directories(dir);
    nr::testing::choose_current_file(ctx, dir, "FUZZ.SND");
  }

  ~Viewer() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  void write(const uint8_t* data, size_t size) {
    // A new entry number each time, so the loader reads the file anew.
    if (!nr::testing::set_current_file(ctx, dir, "FUZZ.SND", {data, size})) __builtin_trap();
  }
};

int16_t draw(nr::ViewerContext& ctx) {
  return nr::iono_draw(ctx, ctx.iono, 0, nr::main_window_rect(ctx.screen), nr::kMainWindow);
}

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Viewer viewer;
  // A mode letter the displays do not know ends the program by design (its fatal report);
  // such inputs are not drawn.
  if (size >= snd::kSctSize) {
    const snd::Sct sct =
        snd::decode_sct(std::span<const uint8_t, snd::kSctSize>(data, snd::kSctSize));
    const char letter = nr::mode_letter(sct);
    if (letter != 'I' && letter != 'B' && letter != 'P' && letter != 'K') return 0;
  }
  viewer.write(data, size);
  nr::ViewerContext& ctx = viewer.ctx;
  nr::IonoState& state = ctx.iono.state;
  state = nr::IonoState{};
  for (int16_t type : {int16_t{1}, int16_t{0}}) {
    state.pmode_type = type;
    check(draw(ctx) == nr::EV_GET_KEY);
  }
  // A zoom over a band the input's last bytes choose, then the drawing with its limits.
  nr::ZoomArea zoom;
  nr::iono_fill_zoom(ctx.iono, zoom);
  auto byte = [&](size_t back) { return size > back ? data[size - 1 - back] : uint8_t{0}; };
  zoom.band_x1 = int16_t(byte(0) * 3 - 100);
  zoom.band_x2 = int16_t(byte(1) * 3 - 100);
  zoom.x_min = zoom.x_min + byte(2) * 0.01;
  zoom.x_max = zoom.x_min + (byte(3) - 128) * 0.001;
  zoom.y_min = zoom.y_min - byte(4);
  zoom.y_max = zoom.y_min + (byte(5) - 128) * 0.01;
  nr::iono_apply_zoom(ctx.iono, zoom);
  check(draw(ctx) == nr::EV_GET_KEY);

  // The map: every colour parameter (3 is none) and scaling, the symbols and scales, the filter,
  // the data link to the ionogram just drawn, then a zoom and one settings key.
  nr::map_defaults(ctx.map);
  nr::MapSettings& map = ctx.map.settings;
  map.colour_param = int16_t(byte(6) % 4);
  map.colour_scaling = int16_t(byte(6) / 4 % 4);
  map.symbol = int16_t(byte(7) & 1);
  map.km_scale = int16_t(1 + (byte(7) >> 1 & 1));
  map.doppler_scale = int16_t(1 + (byte(7) >> 2 & 1));
  map.cal_filter = int16_t(byte(7) >> 3 & 1);
  map.data_link = int16_t(byte(7) >> 4 & 1);
  check(nr::map_draw(ctx, ctx.map, nr::kMainWindow) == nr::EV_GET_KEY);
  nr::ZoomArea map_zoom;
  nr::map_fill_zoom(ctx.map, map_zoom);
  map_zoom.x_min = (byte(8) - 128) * 4.0;
  map_zoom.x_max = map_zoom.x_min + (byte(9) - 128) * 0.5;
  map_zoom.y_min = (byte(10) - 128) * 4.0;
  map_zoom.y_max = map_zoom.y_min + (byte(11) - 128) * 0.5;
  nr::map_apply_zoom(ctx.map, map_zoom);
  ctx.display.display_mode = 0;
  nr::map_keys(ctx, ctx.map, uint16_t(nr::key::kShiftF1 + byte(12) % 6));
  check(nr::map_draw(ctx, ctx.map, nr::kMainWindow) == nr::EV_GET_KEY);
  return 0;
}
