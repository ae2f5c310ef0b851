// Tests of the ionogram display: the graph set-up of every mode, soundings drawn through the
// loader with their dots at the pixels the formulas give, the limit memory and zoom, the K-mode
// stepping, the guards against damaged soundings, and the settings keys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "catalog.h"
#include "echo_physics.h"
#include "iono_fixture.h"
#include "platform/dos.h"
#include "platform/testing.h"

namespace nr {
namespace {

using testing::add_set;
using testing::echo_words;
using testing::small_sounding;

double mhz(double hz) {
  return hz * double(1e-6f);
}

class Iono : public testing::IonoTest {
 protected:
  void SetUp() override {
    IonoTest::SetUp();
    ctx_.iono.plots = EchoPlotState{};
  }
};

TEST_F(Iono, SetUpLimitsTitlesAndAxesByMode) {
  struct Case {
    const char* mode;
    int16_t sweep_type;
    int16_t pmode_type;
    const char* xtitle;
    const char* ytitle;
    double xmin, xmax, ymin, ymax;
    int16_t xlog, xdec, ydec;
  };
  const double f0 = mhz(1000000), f1 = mhz(11000000), fb = mhz(13000000);
  const Case cases[] = {
      {"I", 0, 1, "Frequency (MHz)", "Virtual Range (Km)", f0, f1, 0, 600, 0, 1, 0},
      {"i", 1, 1, "Frequency (MHz)", "Virtual Range (Km)", f0, f1, 0, 600, 1, 1, 0},
      {"I", 3, 1, "Frequency (MHz)", "Virtual Range (Km)", f0, f1, 0, 600, 1, 1, 0},
      {"B", 1, 1, "Frequency (MHz)", "Virtual Range (Km)", f0, fb, 0, 600, 1, 1, 0},
      {"P", 1, 0, "Pulse sets", "Virtual Range (km) & Phase", 0, 400, 0, 600, 0, 0, 0},
      {"p", 1, 1, "Virtual Range (Km)", "RMS ADC Counts", 0, 600, 0, 3000, 0, 0, 0},
      {"K", 1, 1, "Pulse sets", "Phase (radians)", 0, 400, -3.1415, 3.1415, 0, 0, 2},
      // Ranges stepped by the TSG command words (signed) at 150 km a step.
      {"IF", 0, 1, "Frequency (MHz)", "Virtual Range (Km)", f0, f1, 300, 450, 0, 1, 0},
      {"bf", 0, 1, "Frequency (MHz)", "Virtual Range (Km)", f0, fb, 300, 450, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + std::string(" sweep ") + std::to_string(c.sweep_type));
    auto s = small_sounding(c.mode);
    s.sct.sweep_type = c.sweep_type;
    s.sct.ramp_length = 2000000;
    s.sct.tsg_cmd1 = 2;
    s.sct.tsg_cmd2 = 0xFFFF;
    s.sct.freq_table[0] = 5000000;
    ctx_.iono.state.pmode_type = c.pmode_type;
    const graphdesc* g = iono_setup(ctx_, ctx_.iono, s.sct, main_window_rect());
    EXPECT_STREQ(g->xtitle, c.xtitle);
    EXPECT_STREQ(g->ytitle, c.ytitle);
    EXPECT_STREQ(g->title, "Test sounding");
    EXPECT_DOUBLE_EQ(g->xmin, c.xmin);
    EXPECT_DOUBLE_EQ(g->xmax, c.xmax);
    EXPECT_DOUBLE_EQ(g->ymin, c.ymin);
    EXPECT_DOUBLE_EQ(g->ymax, c.ymax);
    EXPECT_EQ(g->xlog, c.xlog);
    EXPECT_EQ(g->xdec, c.xdec);
    EXPECT_EQ(g->ydec, c.ydec);
    if (!c.xlog) {
      EXPECT_EQ(g->xdivs, 10);
    }
    EXPECT_EQ(g->ydivs, 10);
    const Frame f = expected_frame();
    EXPECT_EQ(g->orgx, f.orgx);
    EXPECT_EQ(g->orgy, f.orgy);
    EXPECT_EQ(g->width, f.width);
    EXPECT_EQ(g->height, f.height);
    EXPECT_EQ(kMaxPointsPerSet, 1000);
    EXPECT_EQ(snd::words_per_echo(s.sct), 9);
    EXPECT_EQ(gfx::getcolor(), 9);
    // The frame is drawn and the clip region is left on the plot.
    EXPECT_EQ(pixel(f.orgx, f.orgy), 7);
    gfx::setvieworg(0, 0);
    EXPECT_EQ(gfx::getpixel(f.orgx - 1, f.orgy), -1);
    EXPECT_NE(gfx::getpixel(f.orgx, f.orgy), -1);
  }
}

TEST_F(Iono, LogFrequencyAxisFromOneToTwentyMegahertz) {
  auto s = small_sounding("I");
  s.sct.sweep_type = 1;
  s.sct.finish_freq = 20000000;
  graphdesc* g = iono_setup(ctx_, ctx_.iono, s.sct, main_window_rect());
  EXPECT_EQ(g->xlog, 1);
  // Decade lines at 1 MHz (the single-precision start lies just below it) and 10 MHz.
  EXPECT_EQ(g->xdivs, 3);
  const Frame f = expected_frame();
  const double decade = f.width / (std::log10(mhz(20000000)) - std::log10(mhz(1000000)));
  EXPECT_EQ(pixel(f.orgx + int((1 - std::log10(mhz(1000000))) * decade), f.orgy - 100), 7);
  // A start frequency of 0 cannot be placed on a log axis: the axis is linear instead.
  s.sct.start_freq = 0;
  g = iono_setup(ctx_, ctx_.iono, s.sct, main_window_rect());
  EXPECT_EQ(g->xlog, 0);
}

TEST_F(Iono, EchoDotsOfAnIonogramAtTheirPixels) {
  auto s = small_sounding("I");
  add_set(s, 20000, 4, {echo_words(2000, {100, 0, 0, 100}), echo_words(1000, {100, 0, 0, -100})});
  add_set(s, 52000, 8, {echo_words(3000, {100, 0, 100, 0})});
  add_set(s, 85000, 12, {echo_words(1500, {100, 0, 0, 100})}, 0);       // no noise: not drawn
  add_set(s, 95000, 16, {echo_words(1500, {100, 0, 0, 100})}, 0x8000);  // negative: not drawn
  make_current(s);
  EXPECT_EQ(draw(), EV_GET_KEY);
  const double x0 = mhz(1000000), x1 = mhz(11000000);
  struct Dot {
    double mhz;
    int bin, colour;
  };
  for (const Dot d : {Dot{2.0, 2000, 12}, Dot{2.0, 1000, 10}, Dot{5.2, 3000, 14}}) {
    const auto [x, y] = at(d.mhz, d.bin * snd::kKmPerBin, x0, x1, 0, 600);
    EXPECT_EQ(pixel(x, y), d.colour) << d.mhz << " " << d.bin;
  }
  for (double f : {8.5, 9.5}) {
    const auto [x, y] = at(f, 1500 * snd::kKmPerBin, x0, x1, 0, 600);
    EXPECT_EQ(pixel(x, y), 0) << f;
  }
  // The info line in the main window's first row, in colour 2.
  EXPECT_NE(text_row(5).find(ctx_.current_file.current_name), std::string::npos);
  EXPECT_EQ(platform::screen().cell(4, 0).fg, 2);
  EXPECT_EQ(gfx::getphyscoord(0, 0).xcoord, 0);
}

TEST_F(Iono, SteppedRangeDotsOfAnIfSounding) {
  auto s = small_sounding("IF");
  s.sct.tsg_cmd1 = 0;
  s.sct.tsg_cmd2 = 4;
  add_set(s, 52000, 2, {echo_words(1000, {100, 0, 1, 100})});
  make_current(s);
  draw();
  // y from 0 to 150 x 4 + 600 km; the dot at 1000 x 0.3 + 150 x 2.
  const auto [x, y] = at(5.2, 300 + 300, mhz(1000000), mhz(11000000), 0, 1200);
  EXPECT_EQ(pixel(x, y), 12);
}

TEST_F(Iono, ZeroCramClockGivesNoOffsetAndAMessage) {
  auto s = small_sounding("IF");
  s.sct.scenarios[1].cram_clock = 0;
  s.sct.tsg_cmd1 = 7;
  s.sct.tsg_cmd2 = 9;
  add_set(s, 52000, 2, {echo_words(1000, {100, 0, 1, 100})});
  make_current(s);
  draw();
  const auto l = iono_limits(ctx_.iono.state);
  EXPECT_EQ(l.y_min, 0);
  EXPECT_EQ(l.y_max, 600);
  EXPECT_NE(all_text().find("CRAM clock is 0"), std::string::npos);
  const auto [x, y] = at(5.2, 300, mhz(1000000), mhz(11000000), 0, 600);
  EXPECT_EQ(pixel(x, y), 12);
}

TEST_F(Iono, ZoomLimitsKeptForTheSameModeLetterOnly) {
  auto i_mode = small_sounding("I");
  auto b_mode = small_sounding("B");
  b_mode.sct.ramp_length = 1000000;
  make_current(i_mode);
  draw();
  ZoomArea z;
  iono_fill_zoom(ctx_.iono, z);
  const Frame f = expected_frame();
  EXPECT_EQ(z.view_left, f.orgx);
  EXPECT_EQ(z.view_top, f.orgy - f.height);
  EXPECT_EQ(z.view_right, f.orgx + f.width);
  EXPECT_EQ(z.view_bottom, f.orgy);
  EXPECT_DOUBLE_EQ(z.x_min, mhz(1000000));
  z.x_min = 3, z.x_max = 4, z.y_min = 100, z.y_max = 200;
  iono_apply_zoom(ctx_.iono, z);
  EXPECT_EQ(ctx_.iono.state.use_defaults, 0);

  struct Step {
    const snd::SoundingFile* s;
    double xmin, xmax, ymin, ymax;
    char mode;
  };
  const Step steps[] = {
      {&i_mode, 3, 4, 100, 200, 'I'},                       // zoom carried
      {&i_mode, 3, 4, 100, 200, 'I'},                       // and again
      {&b_mode, mhz(1000000), mhz(12000000), 0, 600, 'B'},  // another letter: defaults
      {&i_mode, mhz(1000000), mhz(11000000), 0, 600, 'I'},  // zoom forgotten
  };
  for (const Step& st : steps) {
    make_current(*st.s);
    draw();
    ZoomArea now;
    iono_fill_zoom(ctx_.iono, now);
    EXPECT_DOUBLE_EQ(now.x_min, st.xmin);
    EXPECT_DOUBLE_EQ(now.x_max, st.xmax);
    EXPECT_DOUBLE_EQ(now.y_min, st.ymin);
    EXPECT_DOUBLE_EQ(now.y_max, st.ymax);
    const IonoLimits l = iono_limits(ctx_.iono.state);
    EXPECT_EQ(l.mode, st.mode);
    EXPECT_DOUBLE_EQ(l.x_min, st.xmin);
  }
}

TEST_F(Iono, LogAxisZoomTakesItsLimitsFromTheBandColumns) {
  auto s = small_sounding("I");
  s.sct.sweep_type = 1;
  make_current(s);
  draw();
  ZoomArea z;
  iono_fill_zoom(ctx_.iono, z);
  z.band_x1 = 300, z.band_x2 = 40;  // dragged right to left
  z.y_min = 50, z.y_max = 500;
  iono_apply_zoom(ctx_.iono, z);
  const Frame f = expected_frame();
  const double logmin = std::log10(mhz(1000000));
  const double decade = f.width / (std::log10(mhz(11000000)) - logmin);
  const IonoLimits l = iono_limits(ctx_.iono.state);
  EXPECT_DOUBLE_EQ(l.x_min, std::pow(10.0, 40 / decade + logmin));
  EXPECT_DOUBLE_EQ(l.x_max, std::pow(10.0, 300 / decade + logmin));
  EXPECT_EQ(l.y_min, 50);
  // The next drawing of the mode uses them; F2 brings the defaults back.
  draw();
  ZoomArea again;
  iono_fill_zoom(ctx_.iono, again);
  EXPECT_DOUBLE_EQ(again.x_min, l.x_min);
  EXPECT_EQ(iono_keys(ctx_, ctx_.iono, key::kF2), EV_DRAW);
  draw();
  iono_fill_zoom(ctx_.iono, again);
  EXPECT_DOUBLE_EQ(again.x_min, mhz(1000000));
}

TEST_F(Iono, HitTestCoversThePlotAreaWithItsEdges) {
  EXPECT_EQ(iono_hit(ctx_.iono, 300, 300), 0);  // nothing drawn yet
  make_current(small_sounding("I"));
  draw();
  const Frame f = expected_frame();
  struct Case {
    int x, y, hit;
  };
  const Case cases[] = {{f.orgx, f.orgy, 1},
                        {f.orgx + f.width, f.orgy - f.height, 1},
                        {f.orgx - 1, f.orgy, 0},
                        {f.orgx, f.orgy + 1, 0},
                        {f.orgx + f.width + 1, 200, 0},
                        {300, f.orgy - f.height - 1, 0},
                        {300, 300, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(iono_hit(ctx_.iono, int16_t(c.x), int16_t(c.y)), c.hit) << c.x << "," << c.y;
}

TEST_F(Iono, FrequencyIndexInTheTable) {
  snd::Sct sct;
  sct.freq_table = {5000000, 6000000, 0, 7000000, 5000000, 0, 0, 0, 0, 9999900};
  const std::pair<int32_t, int> cases[] = {{50000, 0}, {60000, 1},  {70000, 3},
                                           {99999, 9}, {12345, 10}, {0, 2}};
  for (auto [base, k] : cases) EXPECT_EQ(freq_index(base, sct), k) << base;
}

TEST_F(Iono, KModeStepsOverMissingPulseSets) {
  auto s = small_sounding("K");
  s.sct.pulses_per_set = 1;
  s.sct.freq_table[0] = 5000000;
  s.sct.freq_table[1] = 6000000;
  s.sct.freq_table[2] = 7000000;
  // tik counts pulses: four a set.
  s.sct.pulses_per_set = 4;
  s.sct.scenarios[1].n_adcs = 2;  // 4 x 2 + 1 words
  s.sct.scenarios[0].n_adcs = 2;
  const auto rec = std::vector<int16_t>{100, 100, 0, 0, 100, 0, 0, 0, 0};
  add_set(s, 50000, 4, {rec});
  add_set(s, 60000, 8, {rec});
  add_set(s, 70000, 12, {rec});
  add_set(s, 70000, 24, {rec});  // 16 and 20 (frequencies 0 and 1) are missing
  make_current(s);
  draw();
  const EchoPlotState& st = ctx_.iono.plots;
  EXPECT_EQ(st.k_pos, 2);
  // The samples are pulse 0 (100, 0) and pulse 1 (0, 100) of one receiver; the K phase takes
  // samples 4 and up as 0: W(P1 - P0) = pi/2.
  const double phi = M_PI / 2;
  const auto [x2, y2] = at(2, phi * 0.5, 0, 400, -3.1415, 3.1415);
  EXPECT_EQ(pixel(x2, y2), kFreqColours[2]);
  const auto [x1, y1] = at(1, phi * 0.5, 0, 400, -3.1415, 3.1415);
  EXPECT_EQ(pixel(x1, y1), kFreqColours[2]);  // the newest point of column 1 is frequency 2's
  const Frame f = expected_frame();
  EXPECT_EQ(count(kFreqColours[0], x2, f.orgy - f.height, x2, f.orgy), 0);
  EXPECT_EQ(count(kFreqColours[1], x2, f.orgy - f.height, x2, f.orgy), 0);
  EXPECT_EQ(st.trace_buf[0 * 400 + 2].x, 0);
  EXPECT_EQ(st.trace_buf[1 * 400 + 2].x, 0);
  EXPECT_EQ(st.trace_buf[2 * 400 + 2].x, x2 - f.orgx);
}

// Steps of the K sweep over a gap, counted one by one.
int brute_k_pos(int64_t steps, int cycle, int k, int k_pos) {
  for (int64_t i = 0; i < steps; ++i) {
    k = k + 1 >= cycle ? 0 : k + 1;
    if (k == 0) k_pos = k_pos + 1 > 400 ? 0 : k_pos + 1;
  }
  return k_pos;
}

TEST_F(Iono, KModeLongGapsEndAtTheSameSweepPosition) {
  for (int32_t gap_sets : {2, 3000, 10000, 123457}) {
    SCOPED_TRACE(gap_sets);
    ctx_.iono.plots = EchoPlotState{};
    auto s = small_sounding("K");
    s.sct.freq_table[0] = 5000000;
    s.sct.freq_table[1] = 6000000;
    s.sct.freq_table[2] = 7000000;
    add_set(s, 50000, 4, {echo_words(100, {})});
    add_set(s, 50000, 5 + gap_sets, {echo_words(100, {})});
    make_current(s);
    draw();
    // After the first set k = 0, k_pos = 1; the gap steps gap_sets times, then frequency 0
    // advances once more.
    EXPECT_EQ(ctx_.iono.plots.k_pos, (brute_k_pos(gap_sets, 3, 0, 1) + 1) % 401);
  }
  // The largest tik ends too.
  auto s = small_sounding("K");
  s.sct.freq_table[0] = 5000000;
  add_set(s, 50000, 4, {echo_words(100, {})});
  add_set(s, 50000, INT32_MAX, {echo_words(100, {})});
  add_set(s, 50000, INT32_MAX, {echo_words(100, {})});
  make_current(s);
  draw();
  EXPECT_LE(ctx_.iono.plots.k_pos, 400);
}

TEST_F(Iono, KModeWithoutPulsesPerSetDoesNotStep) {
  auto s = small_sounding("K");
  s.sct.pulses_per_set = 0;  // no echo words either: W = 1
  s.sct.freq_table[0] = 5000000;
  add_set(s, 50000, 4, {{100}});
  add_set(s, 50000, 400, {{100}});
  add_set(s, 50000, 800, {{100}});
  make_current(s);
  draw();
  EXPECT_EQ(ctx_.iono.plots.k_pos, 3);
  const std::string text = all_text();
  const auto first = text.find("Pulses per set is 0");
  EXPECT_NE(first, std::string::npos);
}

TEST_F(Iono, PulseSetsOffTheFrequencyTableAreSkipped) {
  for (int16_t type : {0, 1}) {
    for (const char* mode : {"P", "K"}) {
      SCOPED_TRACE(std::string(mode) + std::to_string(type));
      ctx_.iono.plots = EchoPlotState{};
      ctx_.iono.state.pmode_type = type;
      auto s = small_sounding(mode);
      s.sct.freq_table[0] = 5000000;
      add_set(s, 12345, 4, {echo_words(1000, {100, 0, 0, 100})});
      make_current(s);
      draw();
      const EchoPlotState& st = ctx_.iono.plots;
      EXPECT_EQ(st.pset_pos, 0);
      EXPECT_EQ(st.k_pos, 0);
      for (int16_t a : st.amp_pos) EXPECT_EQ(a, 0);
      for (const TracePoint& p : st.trace_buf) EXPECT_TRUE(p.x == 0 && p.y == 0);
      const Frame f = expected_frame();
      for (int16_t c : kFreqColours) {
        if (c == 7) continue;  // the grid's colour
        EXPECT_EQ(count(c, f.orgx + 1, f.orgy - f.height + 1, f.orgx + f.width - 1, f.orgy - 1), 0);
      }
    }
  }
}

TEST_F(Iono, PModeSweepRestartsWithEachSounding) {
  ctx_.iono.state.pmode_type = 0;
  auto s = small_sounding("P");
  s.sct.freq_table[0] = 5000000;
  s.sct.freq_table[1] = 6000000;
  for (int i = 0; i < 5; ++i)
    add_set(s, i % 2 ? 60000 : 50000, 4 + i, {echo_words(2000, {0, 100})});
  make_current(s);
  draw();
  EXPECT_EQ(ctx_.iono.plots.pset_pos, 5);
  draw();
  EXPECT_EQ(ctx_.iono.plots.pset_pos, 5);
  const auto [x, y] = at(3, 2000 * snd::kKmPerBin + M_PI / 2 * 0.23873, 0, 400, 0, 600);
  EXPECT_EQ(pixel(x, y), kFreqColours[1]);
  // The legend row lists the two frequencies.
  EXPECT_EQ(text_row(5 + 1).substr(0, 8), "5.0 6.0 ");
}

TEST_F(Iono, DisplayDelayBeforeEachPulseSet) {
  auto s = small_sounding("I");
  for (int i = 0; i < 100; ++i) add_set(s, 20000 + i * 100, 4 + i, {echo_words(100, {})});
  make_current(s);
  const uint32_t start = dos::clock_ms();
  draw(50);
  EXPECT_GE(dos::clock_ms() - start, 5000u);
}

TEST_F(Iono, SettingsKeys) {
  DisplayState& state = ctx_.display;
  ctx_.iono.state.use_defaults = 0;
  EXPECT_EQ(iono_keys(ctx_, ctx_.iono, key::kF2), EV_DRAW);
  EXPECT_EQ(ctx_.iono.state.use_defaults, 1);
  EXPECT_EQ(ctx_.iono.state.pmode_type, 1);
  struct Step {
    int16_t type;
    const char* message;
  };
  for (const Step st : {Step{0, "P mode plot type = Virtual Range & Phase v Pulse Sets"},
                        Step{1, "P mode plot type = RMS Amplitude v Virtual Range"}}) {
    EXPECT_EQ(iono_keys(ctx_, ctx_.iono, key::kF11), EV_DRAW);
    EXPECT_EQ(ctx_.iono.state.pmode_type, st.type);
    EXPECT_NE(text_row(2).find(st.message), std::string::npos) << text_row(2);
    EXPECT_EQ(platform::screen().cell(1, 1).fg, 2);
  }
  // Any other key redraws in ionogram mode and changes nothing; in map mode nothing happens.
  EXPECT_EQ(iono_keys(ctx_, ctx_.iono, key::kShiftF4), EV_DRAW);
  state.display_mode = 0;
  ctx_.iono.state.use_defaults = 0;
  for (uint16_t k : {key::kF2, key::kF11, key::kShiftF4})
    EXPECT_EQ(iono_keys(ctx_, ctx_.iono, k), EV_GET_KEY);
  EXPECT_EQ(ctx_.iono.state.use_defaults, 0);
  EXPECT_EQ(ctx_.iono.state.pmode_type, 1);
}

TEST_F(Iono, EverySampleSoundingDraws) {
  for (const sndsynth::SampleFile& f : sndsynth::build_samples()) {
    SCOPED_TRACE(f.name);
    ctx_.iono.plots = EchoPlotState{};
    ctx_.iono.state = IonoState{};
    if (f.name.size() > 3 && f.name.substr(f.name.size() - 3) != "SND") continue;
    write_current(f.bytes);
    EXPECT_EQ(draw(), EV_GET_KEY);
    if (f.damage != sndsynth::Damage::None || f.bytes.size() < 2000) continue;
    const Frame fr = expected_frame();
    int echoes = 0;
    for (int c : {10, 12, 14, 13, 15, 11, 5, 2, 3})
      echoes += count(c, fr.orgx + 1, fr.orgy - fr.height + 1, fr.orgx + fr.width - 1, fr.orgy - 1);
    EXPECT_GT(echoes, 20);
  }
}

TEST_F(Iono, DamagedHeadersDrawFinitely) {
  struct Case {
    const char* what;
    void (*change)(snd::Sct&);
  };
  const Case cases[] = {
      {"equal frequency limits", [](snd::Sct& s) { s.finish_freq = s.start_freq; }},
      {"reversed ranges", [](snd::Sct& s) { s.min_range = 900, s.max_range = -5; }},
      {"log sweep to 0", [](snd::Sct& s) { s.sweep_type = 1, s.finish_freq = 0; }},
      {"negative start", [](snd::Sct& s) { s.sweep_type = 3, s.start_freq = -5000000; }},
      {"huge ramp", [](snd::Sct& s) { s.mode = "B", s.ramp_length = INT32_MAX; }},
      {"stepped extremes",
       [](snd::Sct& s) {
         s.mode = "bF", s.scenarios[1].cram_clock = 1, s.tsg_cmd1 = 0x8000, s.tsg_cmd2 = 0x7FFF;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = small_sounding("I");
    c.change(s.sct);
    add_set(s, 52000, 4, {echo_words(2000, {100, 0, 0, 100})});
    add_set(s, INT32_MAX, 4, {echo_words(-1, {-32768, -32768, 0, 100})});
    make_current(s);
    EXPECT_EQ(draw(), EV_GET_KEY);
  }
}

TEST_F(Iono, UnknownModeEndsTheProgramAtItsFirstPulseSet) {
  auto s = small_sounding("X");
  add_set(s, 52000, 4, {echo_words(2000, {})});
  make_current(s);
  // The drawing stops at the first pulse set with the viewer's fatal code 8 ...
  EXPECT_EQ(draw(), EV_GET_KEY);
  ASSERT_TRUE(ctx_.fatal.has_value());
  EXPECT_EQ(ctx_.fatal->code, kFatalUnknownMode);
  EXPECT_EQ(ctx_.fatal->text, "X");
  EXPECT_EQ(ctx_.fatal->module, "NR_IONO");
  EXPECT_FALSE(ctx_.fatal->library);
  // ... which ends the program with the report and status 0.
  EXPECT_EXIT(
      {
        std::string error;
        nr::testing::start_viewer_screen(ctx_, error, "Esc");
        nr::testing::open_viewer_windows(ctx_);
        end_with_fatal(ctx_, *ctx_.fatal);
      },
      ::testing::ExitedWithCode(0), "");
  ctx_.fatal.reset();
  // Without pulse sets nothing is plotted and nothing ends.
  auto empty = small_sounding("X");
  make_current(empty);
  EXPECT_EQ(draw(), EV_GET_KEY);
}

}  // namespace
}  // namespace nr
