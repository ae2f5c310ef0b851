// The terminal presenter's sixel encoder against libsixel on the 16-colour frame: a whole frame
// at 1x and 2x (libsixel is given the frame scaled up, as it cannot scale indexed pixels
// itself), for a plot (mostly black, lines and text) and a busy frame (colour changes
// everywhere); and the presenter's update after a change of a few rows. Bytes per frame are
// reported as counters.
#include <benchmark/benchmark.h>
#include <sixel.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "sixel_frame.h"

namespace {

using platform::kGraphicsHeight;
using platform::kGraphicsWidth;

constexpr platform::Rgb6 kVga[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                     {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                     {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                     {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

// A plot: black, a frame, grid lines, two traces and a band of text-like speckle at the bottom.
std::vector<uint8_t> plot_frame() {
  std::vector<uint8_t> f(static_cast<size_t>(kGraphicsWidth) * kGraphicsHeight, 0);
  auto at = [&](int x, int y) -> uint8_t& {
    return f[static_cast<size_t>(y) * kGraphicsWidth + x];
  };
  for (int x = 0; x < kGraphicsWidth; ++x) at(x, 0) = at(x, 219) = at(x, 439) = 13;
  for (int y = 0; y < 440; ++y) at(0, y) = at(639, y) = 13;
  for (int y = 10; y < 440; y += 27)
    for (int x = 0; x < 8; ++x) at(x, y) = 7;
  for (int x = 0; x < kGraphicsWidth; ++x) {
    at(x, 110 - (x * 37 / 640) % 90) = 10;
    at(x, 330 + (x * 53 / 640) % 80) = 10;
    at(x, 110) = 15;
    at(x, 330) = 15;
  }
  for (int y = 448; y < 476; ++y)
    for (int x = 160; x < 560; ++x)
      if ((x * 7 + y * 3) % 5 < 2) at(x, y) = 10;
  return f;
}

std::vector<uint8_t> busy_frame() {
  std::vector<uint8_t> f(static_cast<size_t>(kGraphicsWidth) * kGraphicsHeight);
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x)
      f[static_cast<size_t>(y) * kGraphicsWidth + x] = static_cast<uint8_t>((x / 5 + y / 3) % 16);
  return f;
}

std::array<platform::Rgb6, 16> palette() {
  std::array<platform::Rgb6, 16> p;
  for (int i = 0; i < 16; ++i) p[static_cast<size_t>(i)] = kVga[i];
  return p;
}

void hand_written(benchmark::State& state, const std::vector<uint8_t>& frame) {
  const int scale = static_cast<int>(state.range(0));
  const std::string pal = platform::sixel_palette(palette());
  std::string out;
  for (auto _ : state) {
    out.clear();
    platform::encode_sixel(frame, kGraphicsWidth, 0, kGraphicsHeight * scale, scale, pal, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}

int append_bytes(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, static_cast<size_t>(size));
  return 0;
}

void libsixel(benchmark::State& state, const std::vector<uint8_t>& frame) {
  const int scale = static_cast<int>(state.range(0));
  const int w = kGraphicsWidth * scale, h = kGraphicsHeight * scale;
  std::string out;
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  if (SIXEL_FAILED(sixel_output_new(&output, append_bytes, &out, nullptr)) ||
      SIXEL_FAILED(sixel_dither_new(&dither, 16, nullptr))) {
    state.SkipWithError("libsixel did not start");
    return;
  }
  unsigned char rgb[16 * 3];
  for (int i = 0; i < 16; ++i) {
    rgb[i * 3] = static_cast<unsigned char>(kVga[i].r * 255 / 63);
    rgb[i * 3 + 1] = static_cast<unsigned char>(kVga[i].g * 255 / 63);
    rgb[i * 3 + 2] = static_cast<unsigned char>(kVga[i].b * 255 / 63);
  }
  sixel_dither_set_palette(dither, rgb);
  sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  std::vector<unsigned char> scaled(static_cast<size_t>(w) * h);
  for (auto _ : state) {
    out.clear();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        scaled[static_cast<size_t>(y) * w + x] =
            frame[static_cast<size_t>(y / scale) * kGraphicsWidth + x / scale];
    if (SIXEL_FAILED(sixel_encode(scaled.data(), w, h, 8, dither, output))) {
      state.SkipWithError("libsixel failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
  sixel_dither_unref(dither);
  sixel_output_unref(output);
}

void BM_HandWrittenPlot(benchmark::State& state) {
  hand_written(state, plot_frame());
}
void BM_HandWrittenBusy(benchmark::State& state) {
  hand_written(state, busy_frame());
}
void BM_LibsixelPlot(benchmark::State& state) {
  libsixel(state, plot_frame());
}
void BM_LibsixelBusy(benchmark::State& state) {
  libsixel(state, busy_frame());
}

// The presenter's frame after a few rows changed (a trace redrawn): only their cells' rows go.
void BM_UpdateFewRows(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const platform::SixelGeometry g{scale == 1 ? 120 : 214, scale == 1 ? 45 : 75, 6, 13, 0, 0};
  const auto placement = platform::place_sixel(g);
  platform::Screen s;
  s.graphics = true;
  s.pixels = plot_frame();
  s.palette = palette();
  platform::SixelFrame frame;
  frame.update(s, *placement);
  size_t bytes = 0;
  uint8_t colour = 1;
  for (auto _ : state) {
    for (int x = 100; x < 300; ++x)
      s.pixels[static_cast<size_t>(200) * kGraphicsWidth + x] = colour;
    colour = static_cast<uint8_t>(colour % 15 + 1);
    const std::string out = frame.update(s, *placement);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_HandWrittenPlot)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibsixelPlot)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandWrittenBusy)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibsixelBusy)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateFewRows)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
