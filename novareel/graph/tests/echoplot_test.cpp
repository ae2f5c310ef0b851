// Tests of the echo plot routines: dots at the pixels their formulas give, colours by phase and
// frequency, the per-call cap, the sweeps with their wrap, erase bar and trace buffer, and the
// frequency legend.
#include "echoplot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "echo_physics.h"
#include "screen_test.h"

namespace nr {
namespace {

constexpr int kOrgX = 50, kOrgY = 450, kWidth = 500, kHeight = 400;
constexpr int16_t kWords = 9;  // one pulse of four receivers: range bin and four I/Q pairs

// An echo record: range bin and the I/Q pairs of samples 0 to 3.
std::vector<int16_t> echo(int16_t bin, std::vector<int16_t> iq) {
  std::vector<int16_t> rec(kWords, 0);
  rec[0] = bin;
  for (size_t i = 0; i < iq.size() && i + 1 < rec.size(); ++i) rec[i + 1] = iq[i];
  return rec;
}

std::vector<int16_t> block(const std::vector<std::vector<int16_t>>& echoes) {
  std::vector<int16_t> out;
  for (const auto& e : echoes) out.insert(out.end(), e.begin(), e.end());
  return out;
}

class EchoPlot : public testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    echo_ = {{0x4745, 0}, kWords, 1000};  // a site with the general formulas
    echo_plot_state() = EchoPlotState{};
  }
  // The echo context the routines are handed.
  EchoContext echo_;
  // A linear graph placed on the screen with its clip region on the plot, as the display has it.
  graphdesc graph(double xmin, double xmax, double ymin, double ymax) {
    graphdesc g;
    g.orgx = kOrgX;
    g.orgy = kOrgY;
    g.width = kWidth;
    g.height = kHeight;
    g.xmin = xmin;
    g.xmax = xmax;
    g.ymin = ymin;
    g.ymax = ymax;
    graph_scales(g);
    gfx::setvieworg(kOrgX, kOrgY);
    gfx::setcliprgn(kOrgX, kOrgY - kHeight, kOrgX + kWidth, kOrgY);
    return g;
  }
  // Screen pixel of world (x, y) on the linear graph, from the conversion formulas.
  static std::pair<int, int> at(double x, double y, double xmin, double xmax, double ymin,
                                double ymax) {
    const int px = int((x - xmin) * (kWidth / (xmax - xmin)));
    const int py = -int((y - ymin) * (kHeight / (ymax - ymin)));
    return {kOrgX + px, kOrgY + py};
  }
  static snd::Sct sct_with(std::vector<int32_t> freqs) {
    snd::Sct sct;
    for (size_t i = 0; i < freqs.size(); ++i) sct.freq_table[i] = freqs[i];
    return sct;
  }
};

TEST_F(EchoPlot, DotsAtTheirFrequencyAndRangeColouredByPhase) {
  const graphdesc g = graph(1, 11, 0, 600);
  // Receiver 1 a quarter turn ahead of, behind, level with receiver 0.
  const auto b = block({echo(2000, {100, 0, 0, 100}), echo(1000, {100, 0, 0, -100}),
                        echo(3001, {100, 0, 100, 0}), echo(10, {0, 0, 0, 0})});
  plot_echo_dots(echo_, 52000, b, 4, &g);
  const double mhz = 52000 * 0.0001;
  struct Want {
    int bin, colour;
  };
  for (const Want w : {Want{2000, 12}, Want{1000, 10}, Want{3001, 14}, Want{10, 14}}) {
    const auto [x, y] = at(mhz, w.bin * snd::kKmPerBin, 1, 11, 0, 600);
    EXPECT_EQ(pixel(x, y), w.colour) << w.bin;
  }
  EXPECT_EQ(count(0, kOrgX, kOrgY - kHeight, kOrgX + kWidth, kOrgY), 501 * 401 - 4);
}

TEST_F(EchoPlot, DotsAtATrSiteColouredFromTheWholeRecord) {
  // Four pulses of two receivers: samples 0 to 7, all of which the "TR" colour phase reads.
  echo_.words_per_echo = 17;
  echo_.codes = {snd::kSiteTR, snd::kMuxTR2};
  const graphdesc g = graph(1, 11, 0, 600);
  std::vector<int16_t> rec;
  // A record whose colour differs from that of samples 0 and 1 alone.
  for (int16_t seed = 1; seed < 500 && rec.empty(); ++seed) {
    std::vector<int16_t> r(17);
    r[0] = 2000;
    for (int i = 1; i < 17; ++i) r[i] = int16_t((seed * 37 + i * 101) % 401 - 200);
    const std::vector<int16_t> pair(r.begin(), r.begin() + 5);
    if (snd::echo_colour(echo_.codes, r) != snd::echo_colour(echo_.codes, pair)) rec = r;
  }
  ASSERT_FALSE(rec.empty());
  plot_echo_dots(echo_, 52000, rec, 1, &g);
  const auto [x, y] = at(5.2, 2000 * snd::kKmPerBin, 1, 11, 0, 600);
  EXPECT_EQ(pixel(x, y), snd::echo_colour(echo_.codes, rec));
}

TEST_F(EchoPlot, AtMostMaxPointsEchoesPerCall) {
  const graphdesc g = graph(1, 11, 0, 600);
  std::vector<std::vector<int16_t>> echoes(1000, echo(0, {100, 0, 0, 100}));
  echoes.resize(1500, echo(2000, {100, 0, 0, 100}));
  const auto b = block(echoes);
  plot_echo_dots(echo_, 52000, b, 1500, &g);
  const auto [x, y0] = at(5.2, 0, 1, 11, 0, 600);
  const auto [x2, y300] = at(5.2, 300, 1, 11, 0, 600);
  EXPECT_EQ(pixel(x, y0), 12);
  EXPECT_EQ(pixel(x2, y300), 0);
  // A count beyond the records held reads only the records there are.
  plot_echo_dots(echo_, 52000, std::span(b).first(kWords * 3), 1500, &g);
  echo_.max_points = 0;
  plot_echo_dots(echo_, 52000, b, 1500, &g);
  EXPECT_EQ(pixel(x2, y300), 0);
}

TEST_F(EchoPlot, SteppedDotsShiftedByTheirTik) {
  const graphdesc g = graph(1, 11, 0, 3000);
  // Receiver 1 ahead of receiver 0; I0 of 0 (phase 0); a phase just past -pi, wrapped.
  const auto b = block({echo(1000, {100, 0, 1, 100}), echo(1500, {0, 50, 100, 0}),
                        echo(2000, {100, 0, -30000, -1})});
  const int16_t tik = 3;
  plot_echo_dots_stepped(echo_, 52000, b, 20000, tik, 3, &g);
  const double offset = (3000000 / 20000) * tik;  // 450 km
  struct Want {
    int bin, colour;
  };
  for (const Want w : {Want{1000, 12}, Want{1500, 14}, Want{2000, 12}}) {
    const auto [x, y] = at(5.2, w.bin * 0.3 + offset, 1, 11, 0, 3000);
    EXPECT_EQ(pixel(x, y), w.colour) << w.bin;
  }
  // A CRAM clock of 0 gives no shift instead of a division by zero.
  plot_echo_dots_stepped(echo_, 52000, std::span(b).first(kWords), 0, tik, 1, &g);
  const auto [x0, y0] = at(5.2, 1000 * 0.3, 1, 11, 0, 3000);
  EXPECT_EQ(pixel(x0, y0), 12);
}

TEST_F(EchoPlot, RangePhaseSweepWrapsAndErasesAhead) {
  const graphdesc g = graph(0, 400, 0, 1000);
  const auto b = block({echo(2000, {0, 100}), echo(4000, {-100, 0})});
  plot_pset_range_phase(echo_, echo_plot_state(), 2, &g, b, 1, 2);
  EXPECT_EQ(echo_plot_state().pset_pos, 1);
  // Phase +pi/2 lifts the first echo, -pi lowers the second.
  const auto [x, y] = at(0, 2000 * snd::kKmPerBin + M_PI / 2 * 0.23873, 0, 400, 0, 1000);
  EXPECT_EQ(pixel(x, y), kFreqColours[2]);
  const auto [x4, y4] = at(0, 4000 * snd::kKmPerBin - M_PI * 0.23873, 0, 400, 0, 1000);
  EXPECT_EQ(pixel(x4, y4), kFreqColours[2]);

  // The erase bar 30 positions ahead, in colour 0; at position 0 in the frame's colour 7.
  fill(5);
  graph(0, 400, 0, 1000);
  std::vector<int> bar_colours;
  for (int call = 1; call <= 401; ++call) {
    plot_pset_range_phase(echo_, echo_plot_state(), 0, &g, {}, 0, 0);
    const int pos = echo_plot_state().pset_pos;
    EXPECT_EQ(pos, (call + 1) % 401);
    const int e = (pos + 30) % 400;
    const int column = kOrgX + int(e * (kWidth / 400.0));
    bar_colours.push_back(pixel(column, kOrgY - 200));
    EXPECT_EQ(count(bar_colours.back(), column, kOrgY - kHeight, column, kOrgY - 1), kHeight)
        << call;
    EXPECT_EQ(bar_colours.back(), e == 0 ? 7 : 0) << call;
  }
  // Position 400 is reached and followed by 0.
  plot_pset_range_phase(echo_, echo_plot_state(), 0, &g, {}, 1, 0);
  EXPECT_EQ(echo_plot_state().pset_pos, 1);
}

TEST_F(EchoPlot, RangePhaseDotsOnlyAboveTheAxis) {
  const graphdesc g = graph(0, 400, 0, 1000);
  const auto b = block({echo(0, {-100, 0})});  // range 0, phase -pi: below the axis
  fill(0);
  graph(0, 400, 0, 1000);
  plot_pset_range_phase(echo_, echo_plot_state(), 1, &g, b, 1, 1);
  EXPECT_EQ(count(kFreqColours[1], 0, 0, 639, 479), 0);
}

TEST_F(EchoPlot, AmplitudeByMaxPlusHalfMinAndErasedThroughTheTraceBuffer) {
  ASSERT_TRUE(plot_legend(echo_plot_state(), sct_with({5000000, 6000000}),
                          legend_row(std::getenv("TEXTMODE"))));
  ASSERT_EQ(echo_plot_state().trace_buf.size(), 3u * 401);
  const graphdesc g = graph(0, 600, 0, 3000);
  const auto first = block({echo(1000, {-300, 101}), echo(2000, {40, 1000})});
  plot_pset_amplitude(echo_, echo_plot_state(), 1, &g, first, 2);
  const auto p0 = at(1000 * snd::kKmPerBin, 300 + 50, 0, 600, 0, 3000);
  const auto p1 = at(2000 * snd::kKmPerBin, 1000 + 20, 0, 600, 0, 3000);
  EXPECT_EQ(pixel(p1.first, p1.second), kFreqColours[1]);
  // The point stored first is erased when the write position returns to it.
  EXPECT_EQ(pixel(p0.first, p0.second), 0);
  EXPECT_EQ(echo_plot_state().amp_pos[1], 0);
  const TracePoint t1 = echo_plot_state().trace_buf[400 + 1];
  EXPECT_EQ(kOrgX + t1.x, p1.first);
  EXPECT_EQ(kOrgY + t1.y, p1.second);
  // The next pulse set's first echo erases the point of the previous one's second.
  plot_pset_amplitude(echo_, echo_plot_state(), 1, &g, block({echo(3000, {10, 10})}), 1);
  EXPECT_EQ(pixel(p1.first, p1.second), 0);
}

TEST_F(EchoPlot, KPhaseSweepPerFrequencyCycle) {
  echo_.codes = {0x4745, 0};
  ASSERT_TRUE(plot_legend(echo_plot_state(), sct_with({5000000, 6000000, 7000000}),
                          legend_row(std::getenv("TEXTMODE"))));
  const graphdesc g = graph(0, 400, -3.1415, 3.1415);
  // K phase W(P4 - P0 - P7 + P1); samples 4 and up lie past this record and read 0, so the
  // phase is W(P1 - P0).
  const auto b = block({echo(100, {100, 0, 0, 100})});
  const double phi = snd::wrap_phase(M_PI / 2);
  plot_kphase(echo_, echo_plot_state(), 0, &g, b, 1);
  plot_kphase(echo_, echo_plot_state(), 1, &g, b, 1);
  EXPECT_EQ(echo_plot_state().k_pos, 1);
  const auto [x, y] = at(1, phi * 0.5, 0, 400, -3.1415, 3.1415);
  EXPECT_EQ(pixel(x, y), kFreqColours[1]);
  const TracePoint t = echo_plot_state().trace_buf[400 + 1];
  EXPECT_EQ(kOrgX + t.x, x);
  // A missing pulse set advances and stores (0, 0).
  plot_kphase(echo_, echo_plot_state(), 2, &g, {}, 0);
  EXPECT_EQ(echo_plot_state().trace_buf[800 + 1].x, 0);
  // Wraps after 400.
  for (int i = 0; i < 400; ++i) plot_kphase(echo_, echo_plot_state(), 0, &g, {}, 0);
  EXPECT_EQ(echo_plot_state().k_pos, 0);
}

TEST_F(EchoPlot, FrequenciesPastTheTraceBufferAreLeftAlone) {
  ASSERT_TRUE(
      plot_legend(echo_plot_state(), sct_with({5000000}), legend_row(std::getenv("TEXTMODE"))));
  const graphdesc g = graph(0, 400, 0, 3000);
  const auto b = block({echo(100, {100, 0, 0, 100})});
  for (int k : {2, 9, 10, 11, -1}) {
    plot_pset_amplitude(echo_, echo_plot_state(), k, &g, b, 1);
    plot_kphase(echo_, echo_plot_state(), k, &g, b, 1);
    plot_pset_range_phase(echo_, echo_plot_state(), k, &g, b, 0, 1);
  }
  plot_pset_amplitude(echo_, echo_plot_state(), 0, nullptr, b, 1);
  EXPECT_EQ(echo_plot_state().trace_buf.size(), 2u * 401);
}

TEST_F(EchoPlot, LegendListsFrequenciesInTheirColoursOnItsRow) {
  struct Case {
    const char* textmode;
    int row;
  };
  for (const Case c : {Case{nullptr, 2}, Case{"3", 4}, Case{"0x2 rows", 3}}) {
    snd::wselect(2);
    snd::wclear(2);
    if (c.textmode)
      setenv("TEXTMODE", c.textmode, 1);
    else
      unsetenv("TEXTMODE");
    gfx::settextcolor(7);
    ASSERT_TRUE(plot_legend(echo_plot_state(), sct_with({2500000, 10000000, 15300000, 0, 9000000}),
                            legend_row(std::getenv("TEXTMODE"))));
    EXPECT_EQ(gfx::gettextcolor(), 7);
    EXPECT_EQ(echo_plot_state().trace_buf.size(), 4u * 401);
    const std::string row = text_row(4 + c.row);
    EXPECT_EQ(row.substr(0, 17), "2.5 10.0 15.3    ") << c.row;
    EXPECT_EQ(platform::screen().cell(4 + c.row - 1, 4).fg, kFreqColours[1]);
  }
  unsetenv("TEXTMODE");
}

}  // namespace
}  // namespace nr
