// Test harness of the map display (see map_harness.h).
#include "map_harness.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "echo_physics.h"
#include "platform/gfx.h"
#include "platform/screen.h"
#include "platform/testing.h"
#include "sndgio.h"
#include "sounding_file.h"
#include "test_soundings.h"
#include "viewer_harness.h"

namespace map_test {

nr::ViewerContext& viewer() {
  static nr::ViewerContext ctx;
  return ctx;
}

snd::Sct make_sct(const char* mode) {
  snd::Sct s = sndsynth::shaped_sct({.mode = mode,
                                     .site_code = "XX",
                                     .description = "map test",
                                     .pulses_per_set = 2,
                                     .n_adcs = 8,
                                     .start_freq = 2000000,
                                     .finish_freq = 20000000,
                                     .max_range = 1500});
  for (int k = 0; k < 2; ++k) {
    s.scenarios[k].start_addr = static_cast<uint16_t>(0x100 + 0x400 * k);
    s.scenarios[k].end_addr = static_cast<uint16_t>(0x400 + 0x400 * k);
    s.scenarios[k].tx_rate = 50;
  }
  s.first_pulse = 1700000000;
  return s;
}

int16_t sample_i(double phase) {
  return static_cast<int16_t>(std::lround(kAmplitude * std::cos(phase)));
}
int16_t sample_q(double phase) {
  return static_cast<int16_t>(std::lround(kAmplitude * std::sin(phase)));
}

std::string write_sounding(const std::string& dir, const std::string& name, const snd::Sct& sct,
                           const std::vector<PulseSetSpec>& sets) {
  snd::SoundingFile file;
  file.sct = sct;
  int32_t tik = 0;
  for (const PulseSetSpec& ps : sets) {
    snd::PulseSetRecord& r = file.sets.emplace_back();
    r.pct.base_freq = ps.base_freq;
    r.pct.tik = tik += 4;
    r.pct.mean_noise = ps.mean_noise;
    for (const EchoSpec& e : ps.echoes) {
      r.words.push_back(static_cast<int16_t>(e.bin));
      for (double ph : e.phase) {
        r.words.push_back(sample_i(ph));
        r.words.push_back(sample_q(ph));
      }
    }
  }
  snd::finalize(file);
  file.sct.pct_count = sct.pct_count;  // the SCT as given
  std::vector<uint8_t> bytes = snd::to_bytes(file);
  snd::append_word(bytes, 0);  // the chain's end
  const std::string path = dir + "/" + name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

void choose_file(const std::string& dir, const std::string& name) {
  nr::testing::choose_current_file(map_test::viewer(), dir, name);
}

void start_screen(int area_height, int16_t right_col) {
  std::string error;
  if (!nr::testing::start_viewer_screen(map_test::viewer(), error) ||
      !nr::testing::register_viewer_fonts(error))
    throw std::runtime_error(error);
  nr::ScreenInfo& screen = map_test::viewer().screen;
  const auto bottom_row = static_cast<int16_t>(
      area_height != 0 ? 4 + area_height / screen.cell_height : screen.text_rows);
  screen.windows[nr::kMainWindow] = {5, 1, bottom_row, right_col, 0, 7, 0, ""};
  snd::wcloseall();
  nr::testing::open_viewer_windows(map_test::viewer());
  gfx::setviewport(0, 0, 639, 479);
  nr::map_layout(map_test::viewer().map, map_test::viewer().screen,
                 nr::main_window_rect(map_test::viewer().screen));
  nr::map_defaults(map_test::viewer().map);
}

int pixel(int x, int y) {
  return nr::testing::screen_pixel(x, y);
}

std::vector<uint8_t> pixels(int x1, int y1, int x2, int y2) {
  std::vector<uint8_t> out;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) out.push_back(static_cast<uint8_t>(pixel(x, y)));
  return out;
}

int count_lit(int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += pixel(x, y) > 0;
  return n;
}

std::string message_text() {
  const std::string first = nr::testing::message_row(1), second = nr::testing::message_row(2);
  return first.empty() || second.empty() ? first + second : first + "\n" + second;
}

void save_shot(const std::string& path) {
  std::string error;
  platform::save_screenshot(path, error);
}

Pixel world_to_screen(double east, double north) {
  const nr::MapLayout& m = map_test::viewer().map.layout;
  const nr::MapSettings& s = map_test::viewer().map.settings;
  const double span = 10.0 * m.u;
  const double wx1 = s.km_scale * s.win_xmin, wx2 = s.km_scale * s.win_xmax;
  const double wy1 = s.km_scale * s.win_ymin, wy2 = s.km_scale * s.win_ymax;
  const int x = static_cast<int>(std::lround((east - wx1) * span / (wx2 - wx1)));
  const int y = static_cast<int>(std::lround((wy2 - north) * span / (wy2 - wy1)));
  return {m.left + 3 * m.u + x, m.top + m.u + y};
}

nr::BandLimits linear_limits(int32_t low, int32_t high) {
  nr::BandLimits t{};
  t[0] = low;
  const float step = static_cast<float>(high - low) * 0.0666666701f;
  float v = static_cast<float>(low);
  for (int k = 1; k <= 14; ++k) t[k] = static_cast<int32_t>(v += step);
  t[15] = high;
  return t;
}

nr::BandLimits log_limits(int32_t low, int32_t high) {
  nr::BandLimits t{};
  t[0] = low;
  float a = std::log10(static_cast<float>(low));
  const float step = (std::log10(static_cast<float>(high)) - a) * 0.0666666701f;
  for (int k = 1; k <= 14; ++k) t[k] = static_cast<int32_t>(std::pow(10.0, double(a += step)));
  t[15] = high;
  return t;
}

int16_t band_colour(const nr::BandLimits& limits, int32_t value) {
  int band = 14;
  for (int k = 14; k >= 0; --k)
    if (value <= limits[k + 1]) band = k;
  return nr::kMapColourOrder[band];
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// Phase of a stored sample pair, and a phase difference wrapped into [-pi, pi).
double stored_phase(double phase) {
  return std::atan2(static_cast<double>(sample_q(phase)), static_cast<double>(sample_i(phase)));
}
double wrapped(double x) {
  while (x >= kPi) x -= 2 * kPi;
  while (x < -kPi) x += 2 * kPi;
  return x;
}

}  // namespace

Expected expected_echo(const EchoSpec& echo, int32_t base_freq, uint16_t tx_rate) {
  std::array<double, 8> p{};
  for (int j = 0; j < 8; ++j) p[j] = stored_phase(echo.phase[j]);
  const double f = base_freq * 100.0;
  const double range = echo.bin * snd::kKmPerBin;
  const double east = snd::kCPrime / (f * -30.05) * range * wrapped(p[4] - p[5]);
  const double north = snd::kCPrime / (f * 30.1) * range * wrapped(p[7] - p[6]);
  const double k = wrapped(p[4] - p[0] - p[7] + p[1]);
  return {east, north, static_cast<int32_t>(-k * (tx_rate / (2.0 * f)) * snd::kCPrime)};
}

}  // namespace map_test
