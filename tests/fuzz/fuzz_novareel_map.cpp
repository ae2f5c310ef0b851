// libFuzzer target: the Spotgrid map drawn from one input taken as a whole sounding file, with
// the map's settings, a zoom and a settings key steered by the input's last bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "font_paths.h"
#include "gfx.h"
#include "headless.h"
#include "map.h"
#include "sndgio.h"

namespace {

int steer(const uint8_t* data, size_t size, size_t back, int limit) {
  return size > back ? data[size - 1 - back] % limit : 0;
}

// The screen, windows and fonts as the viewer's start-up leaves them; the input's file path.
const std::string& start() {
  static const std::string path = [] {
    std::string error;
    platform::install_headless("", false, error);
    gfx::setvideomoderows(gfx::kVRes16Color, gfx::kMaxTextRows);
    const gfx::VideoConfig v = gfx::getvideoconfig();
    nr::ScreenInfo& screen = nr::screen_info();
    screen.cell_width = static_cast<int16_t>(v.numxpixels / v.numtextcols);
    screen.cell_height = static_cast<int16_t>(v.numypixels / v.numtextrows);
    screen.windows[nr::kMessageWindow] = {1, 1, 4, 80, 3, 7, 0, "NOVAREEL 3.01 "};
    screen.windows[nr::kMainWindow] = {5, 1, v.numtextrows, 74, 0, 7, 0, ""};
    snd::wopen(nr::kMessageWindow, &screen.windows[nr::kMessageWindow]);
    snd::wopen(nr::kMainWindow, &screen.windows[nr::kMainWindow]);
    gfx::registerfonts((fonts::default_font_directory() + "*.FON").c_str());
    nr::map_layout(nr::main_window_rect());
    nr::CurrentFile& f = nr::current_file();
    f.data_dir = "/tmp/";
    f.current_name = "fuzz_novareel_map_" + std::to_string(getpid()) + ".snd";
    return f.data_dir + f.current_name;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = start();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  // A new entry each time, so the loader reads the header again.
  ++nr::current_file().current_index;

  nr::MapSettings& s = nr::map_settings();
  s.colour_param = static_cast<int16_t>(steer(data, size, 0, 4));  // 3: no such parameter
  s.colour_scaling = static_cast<int16_t>(steer(data, size, 1, 4));
  s.symbol = static_cast<int16_t>(steer(data, size, 2, 2));
  s.km_scale = static_cast<int16_t>(1 + steer(data, size, 3, 2));
  s.doppler_scale = static_cast<int16_t>(1 + steer(data, size, 3, 3) / 2);
  s.cal_filter = static_cast<int16_t>(steer(data, size, 4, 2));
  s.data_link = 0;
  nr::ZoomArea zoom;
  nr::map_fill_zoom(zoom);
  if (size > 16) {
    double limits[2];
    std::memcpy(limits, data + size - 16, sizeof limits);
    zoom.x_min = limits[0];
    zoom.y_max = limits[1];
  }
  nr::map_apply_zoom(zoom);
  nr::DisplayState state;
  state.display_mode = 0;
  nr::map_keys(state, static_cast<uint16_t>(0x3054 + steer(data, size, 5, 8)));
  nr::map_draw(nr::kMainWindow);
  nr::map_reset_window();
  return 0;
}
