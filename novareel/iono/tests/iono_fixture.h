// Test fixture of the ionogram display: the viewer's screen of the display tests, small
// soundings built field by field and written as the current file.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "echoplot.h"
#include "iono.h"
#include "loader.h"
#include "screen_test.h"
#include "sounding_file.h"
#include "test_soundings.h"
#include "viewer_harness.h"

namespace nr::testing {

// A sounding of one pulse per set and four receivers (echo records of 9 words).
inline snd::SoundingFile small_sounding(const char* mode) {
  snd::SoundingFile s;
  s.sct = sndsynth::shaped_sct({.mode = mode,
                                .site_code = "GE",
                                .description = "Test sounding",
                                .pulses_per_set = 1,
                                .n_adcs = 8,
                                .start_freq = 1000000,
                                .finish_freq = 11000000,
                                .max_range = 600});
  for (int k = 0; k < 2; ++k) s.sct.scenarios[k].start_addr = 1;
  s.sct.scenarios[1].cram_clock = 20000;
  return s;
}

inline std::vector<int16_t> echo_words(int16_t bin, std::vector<int16_t> iq) {
  std::vector<int16_t> rec(9, 0);
  rec[0] = bin;
  for (size_t i = 0; i < iq.size() && i < 8; ++i) rec[i + 1] = iq[i];
  return rec;
}

inline void add_set(snd::SoundingFile& s, int32_t base_freq, int32_t tik,
                    std::vector<std::vector<int16_t>> echoes, uint16_t mean_noise = 10) {
  snd::PulseSetRecord r;
  r.pct.base_freq = base_freq;
  r.pct.tik = tik;
  r.pct.mean_noise = mean_noise;
  for (const auto& e : echoes) r.words.insert(r.words.end(), e.begin(), e.end());
  s.sets.push_back(std::move(r));
}

class IonoTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // A short directory keeps the info line on one row, clear of the legend row below it.
    static int serial = 0;
    dir_ = std::filesystem::path("/tmp") /
           ("nri" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    std::filesystem::create_directories(dir_);
    ctx_.iono.state = IonoState{};
    close_sounding(ctx_);
    ctx_.current_file = CurrentFile{};
    ctx_.current_file.data_dir = dir_.string() + "/";
  }
  void TearDown() override {
    close_sounding(ctx_);
    std::filesystem::remove_all(dir_);
    ScreenTest::TearDown();
  }

  // Writes the sounding as the next current file.
  void make_current(snd::SoundingFile s) {
    snd::finalize(s);
    const auto bytes = snd::to_bytes(s);
    write_current(bytes);
  }
  void write_current(const std::vector<uint8_t>& bytes) {
    const std::string name = "T" + std::to_string(ctx_.current_file.current_index + 1) + ".SND";
    ASSERT_TRUE(set_current_file(ctx_, dir_, name, bytes));
  }
  int16_t draw(int16_t delay = 0) {
    return iono_draw(ctx_, ctx_.iono, delay, main_window_rect(), kMainWindow);
  }

  // The plot frame the display computes for the main window, from the layout rule.
  struct Frame {
    int orgx, orgy, width, height;
  };
  Frame expected_frame() const {
    const ScreenInfo& si = ctx_.screen;
    const int top = 4 * si.cell_height, bottom = rows_ * si.cell_height - 1, right = 639;
    const int height = (bottom - top) - bottom / 7 + top / 7;
    return {right / 13, bottom - bottom / 14 + top / 14, right - right / 12,
            height - height / si.text_rows};
  }
  // Screen pixel of world (x, y) on a linear graph over the expected frame.
  std::pair<int, int> at(double x, double y, double xmin, double xmax, double ymin,
                         double ymax) const {
    const Frame f = expected_frame();
    return {f.orgx + int((x - xmin) * (f.width / (xmax - xmin))),
            f.orgy - int((y - ymin) * (f.height / (ymax - ymin)))};
  }

  std::filesystem::path dir_;
};

}  // namespace nr::testing
