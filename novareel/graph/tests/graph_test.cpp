// Tests of the graph framework: layout, scales and conversions, number texts, decade bounds,
// the frame, grid and labels drawn on the headless screen, and degenerate descriptors.
#include "graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "screen_test.h"
#include "viewer.h"

namespace nr {
namespace {

using testing::ScreenTest;

TEST(GraphLayout, FramePlacedInsideScreenRectangles) {
  struct Case {
    int16_t left, top, right, bottom;
    GraphLayout want;
  };
  const Case cases[] = {
      {0, 0, 639, 479, {49, 445, 586, 411}},
      // The main window below a four-row message window on a 30-row screen (cells 8 x 16).
      {0, 64, 639, 479, {49, 445 + 4, 586, 415 - 68 + 9}},
      {0, 64, 591, 479, {45, 449, 591 - 49, 356}},
  };
  for (const Case& c : cases) {
    const GraphLayout l = graph_layout(c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(l.orgx, c.want.orgx);
    EXPECT_EQ(l.orgy, c.want.orgy);
    EXPECT_EQ(l.width, c.want.width);
    EXPECT_EQ(l.height, c.want.height);
  }
}

TEST(GraphFmtnum, RoundsAndCarries) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {2.05, 2, "2.05"},     {-0.5, 1, "-0.5"}, {2.999, 2, "3.0"},  {-2.999, 2, "-3.0"},
      {7.5, 0, "8"},         {-7.5, 0, "-8"},   {-0.25, 1, "-0.3"}, {0.96, 1, "1.0"},
      {0.0, 0, "0"},         {0.0, 1, "0.0"},   {12.5, 1, "12.5"},  {1.04, 2, "1.04"},
      {-3.1415, 2, "-3.14"}, {400, 0, "400"},   {-0.04, 1, "-0.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(graph_fmtnum(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
    char buffer[20];
    graph_fmtnum(buffer, c.value, c.decimals);
    EXPECT_STREQ(buffer, c.text);
  }
  // Values no integer holds still give a bounded text.
  EXPECT_LT(graph_fmtnum(1e300, 2).size(), 30u);
  EXPECT_LT(graph_fmtnum(std::nan(""), 1).size(), 30u);
}

TEST(GraphDecades, PowersOfTenAroundAValue) {
  struct Case {
    double x, floor, ceil;
  };
  const Case cases[] = {
      {2, 1, 10},        {10, 10, 10},       {2000, 1000, 10000}, {0.5, 0.1, 1},
      {0, 1e-10, 1e-10}, {-5, 1e-10, 1e-10}, {1e-9, 1e-9, 1e-9},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(decade_floor(c.x), c.floor) << c.x;
    EXPECT_DOUBLE_EQ(decade_ceil(c.x), c.ceil) << c.x;
  }
  // Limits that a damaged file or a zoom can produce end the walk too.
  EXPECT_GT(decade_floor(INFINITY), 1e300);
  EXPECT_EQ(decade_floor(std::nan("")), 1e-10);
  EXPECT_EQ(decade_ceil(std::nan("")), 1e-10);
}

TEST(GraphFont, SizeTableAndFallback) {
  const std::vector<std::pair<int, const char*>> sizes = {{1, "10"}, {2, "12"}, {3, "15"},
                                                          {4, "18"}, {5, "22"}, {6, "28"},
                                                          {0, "10"}, {7, "10"}, {-1, "10"}};
  for (const auto& [index, text] : sizes) {
    EXPECT_STREQ(graph_fontsize(index), text);
    EXPECT_EQ(graph_fontheight(index), std::atoi(text));
  }
}

graphdesc linear(double xmin, double xmax, double ymin, double ymax) {
  graphdesc g;
  g.orgx = 49;
  g.orgy = 445;
  g.width = 586;
  g.height = 411;
  g.xmin = xmin;
  g.xmax = xmax;
  g.ymin = ymin;
  g.ymax = ymax;
  g.xdivs = g.ydivs = 10;
  return g;
}

// The same with a logarithmic x axis, its minor lines and labels of size index 1.
graphdesc log_x(double xmin, double xmax, double ymin, double ymax) {
  graphdesc g = linear(xmin, xmax, ymin, ymax);
  g.xlog = 1;
  g.xminor = 1;
  g.lblsize = 1;
  return g;
}

TEST(GraphScale, TruncatesWithoutClipping) {
  graphdesc g = linear(0, 586, 0, 411);
  graph_scales(g);
  EXPECT_DOUBLE_EQ(g.xscale, 1.0);
  EXPECT_EQ(graph_xpix(g, 0.999), 0);
  EXPECT_EQ(graph_xpix(g, 1.0), 1);
  EXPECT_EQ(graph_xpix(g, -5.5), -5);
  EXPECT_EQ(graph_xpix(g, 700), 700);
  EXPECT_EQ(graph_ypix(g, 0.999), 0);
  EXPECT_EQ(graph_ypix(g, 10.7), -10);
  EXPECT_EQ(graph_ypix(g, -3.5), 3);
  // Far-off values saturate instead of wrapping into the plot.
  EXPECT_EQ(graph_xpix(g, 1e12), 32767);
  EXPECT_EQ(graph_xpix(g, -1e12), -32768);
  EXPECT_EQ(graph_ypix(g, 1e12), -32767);

  graphdesc lg = linear(-10, 1000, 2, 2000);
  lg.xlog = lg.ylog = 1;
  graph_scales(lg);
  EXPECT_DOUBLE_EQ(lg.xlogmin, 1.0);  // a negative minimum counts by its size
  EXPECT_DOUBLE_EQ(lg.xdecade, 586 / 2.0);
  EXPECT_EQ(graph_xpix(lg, 100), 293);
  EXPECT_DOUBLE_EQ(lg.ylogmin, std::log10(2.0));
  EXPECT_EQ(graph_ypix(lg, 20), -int(411 / (std::log10(2000.0) - std::log10(2.0))));
}

// A zero minimum on a logarithmic axis is the sounding library's error 10, which the program
// reports and ends with (status 1); nothing is drawn.
TEST(GraphScale, ZeroMinimumOnLogAxisIsAFault) {
  for (int axis = 0; axis < 2; ++axis) {
    graphdesc g = linear(0, 10, 0, 10);
    (axis == 0 ? g.xlog : g.ylog) = 1;
    const auto fault = graph_scales(g);
    ASSERT_TRUE(fault.has_value()) << axis;
    EXPECT_EQ(fault->code, 10);
    EXPECT_EQ(graph_draw(g)->code, 10);
  }
  graphdesc g = linear(0, 10, 0, 10);
  EXPECT_FALSE(graph_scales(g).has_value());
  EXPECT_EXIT(
      {
        ViewerCore v;
        end_with_fatal(v, {10, "", 45, kGraphModule, true});
      },
      ::testing::ExitedWithCode(1), "");
}

class GraphDraw : public ScreenTest {};

TEST_F(GraphDraw, TextKeepsCallersColourAndDrawsInColour9) {
  gfx::setcolor(4);
  gfx::setvieworg(100, 100);
  graph_text(0, 0, 3, "Wide Text", 0);
  EXPECT_EQ(gfx::getcolor(), 4);
  EXPECT_GT(count(9, 100, 100, 200, 120), 10);
  EXPECT_EQ(count(4, 0, 0, 639, 479), 0);
}

TEST_F(GraphDraw, FrameOriginAndColourAfterDrawing) {
  graphdesc g = linear(0, 10, 0, 10);
  g.nolabels = g.notitles = g.nomaintitle = 1;
  gfx::setcolor(3);
  graph_draw(g);
  EXPECT_EQ(gfx::getcolor(), 7);
  const gfx::XY origin = gfx::getphyscoord(0, 0);
  EXPECT_EQ(origin.xcoord, 49);
  EXPECT_EQ(origin.ycoord, 445);
  // The frame's four corners and sides, 586 x 411 up and right of the origin.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{49, 445},
                                                      {635, 445},
                                                      {635, 34},
                                                      {49, 34},
                                                      {300, 445},
                                                      {300, 34},
                                                      {49, 200},
                                                      {635, 200}})
    EXPECT_EQ(pixel(x, y), 7) << x << "," << y;
  EXPECT_EQ(pixel(300, 446), 0);
  EXPECT_EQ(pixel(48, 200), 0);
}

TEST_F(GraphDraw, LinearGridLinesOneInsideTheFrame) {
  graphdesc g = linear(0, 10, 0, 10);
  graph_scales(g);
  graph_frame(g);
  graph_grid(g);
  std::vector<int> columns;
  for (int x = 1; x < 586; ++x)
    if (pixel(49 + x, 445 - 200) == 7) columns.push_back(x);
  EXPECT_EQ(columns, (std::vector<int>{58, 117, 175, 234, 293, 351, 410, 468, 527}));
  // A line runs from one above the bottom edge to one below the top edge.
  EXPECT_EQ(count(7, 49 + 58, 445 - 410, 49 + 58, 445 - 1), 410);
  std::vector<int> rows;
  for (int y = 1; y < 411; ++y)
    if (pixel(49 + 300, 445 - y) == 7) rows.push_back(y);
  std::vector<int> want;
  for (int i = 1; i < 10; ++i) want.push_back(i * 411 / 10);
  EXPECT_EQ(rows, want);
  EXPECT_EQ(count(7, 50, 445 - 41, 634, 445 - 41), 585);  // x 1 to 585
}

// Left edge and width of a label text at size index `size`, centred on x.
std::pair<int, int> centred(const char* text, int size, int x) {
  graph_setfont(size);
  const int w = gfx::getgtextextent(text);
  return {x - w / 2, w};
}

TEST_F(GraphDraw, LogAxisDecadesLabelsAndEndLabels) {
  graphdesc g = log_x(2, 2000, 0, 10);
  graph_scales(g);
  graph_frame(g);
  graph_grid(g);
  EXPECT_EQ(g.xdivs, 4);  // 1 + the decades 10, 100 and 1000
  const double decade = 586 / (3 + std::log10(2000.0 / 1000) - std::log10(2.0));
  auto column = [&](double v) { return int((std::log10(v) - std::log10(2.0)) * decade); };
  for (double d : {10.0, 100.0, 1000.0}) EXPECT_EQ(pixel(49 + column(d), 445 - 300), 7) << d;
  // Minor lines at 3 to 9 times each decade inside the range, none at 1 (outside).
  for (double v : {3.0, 9.0, 20.0, 50.0, 900.0}) EXPECT_EQ(pixel(49 + column(v), 445 - 300), 7);
  // Decades 10, 100, 1000; minors 3-9, 20-90, 200-900.
  EXPECT_EQ(count(7, 50, 445 - 300, 634, 445 - 300), 3 + 7 + 8 + 8);

  // Decade labels and both end labels, which clear the decade labels here.
  gfx::setcolor(7);
  ScreenTest::fill(0);
  graph_scales(g);
  gfx::setvieworg(49, 445);
  g.xminorlbl = 0;
  EXPECT_EQ(graph_xlabels(g), 1);
  const int h = graph_fontheight(1);
  for (auto [text, value] : std::vector<std::pair<const char*, double>>{
           {"2", 2}, {"10", 10}, {"100", 100}, {"1000", 1000}, {"2000", 2000}}) {
    const auto [left, w] = centred(text, 1, column(value));
    EXPECT_GT(count(9, 49 + left, 448, 49 + left + w - 1, 448 + h), 3) << text;
  }
}

TEST_F(GraphDraw, LogAxisEndLabelLeftOutWhenItWouldCollide) {
  graphdesc g = log_x(9.5, 2000, 0, 10);
  graph_scales(g);
  graph_grid(g);
  gfx::setvieworg(49, 445);
  graph_xlabels(g);
  // "10" sits almost at the left edge; the "10" of 9.5 would cover it and is not drawn, so
  // nothing lies left of the decade label.
  const int c10 = int((1 - std::log10(9.5)) * g.xdecade);
  const auto [left10, w10] = centred("10", 1, c10);
  EXPECT_EQ(count(9, 0, 446, 49 + left10 - 1, 470), 0);
  EXPECT_GT(count(9, 49 + left10, 446, 49 + left10 + w10, 470), 3);
}

TEST_F(GraphDraw, WideLabelsOnEveryStepthDivision) {
  graphdesc g = linear(1000, 2000, 0, 10);
  g.xdec = 1;
  g.lblsize = 6;
  graph_scales(g);
  gfx::setvieworg(49, 445);
  graph_setfont(6);
  const int w = gfx::getgtextextent("2000.0");
  int step = 1;
  while (int(1.5 * w) > 58 * step) ++step;
  ASSERT_GT(step, 1);
  const LabelFit fit = graph_xlabelfit(g);
  EXPECT_EQ(fit.step, step);
  EXPECT_EQ(fit.size, 6);
  graph_xlabels(g);
  for (int k = 0; k <= 10; ++k) {
    const int x = 49 + int(k * 58.6);
    const int n = count(9, x - 2, 448, x + 2, 448 + 28);
    if (k % step == 0)
      EXPECT_GT(n, 0) << k;
    else
      EXPECT_EQ(n, 0) << k;
  }
}

TEST_F(GraphDraw, AutomaticLabelSizeIsTheLargestThatFits) {
  graphdesc g = linear(0, 10, 0, 10);
  const LabelFit fit = graph_xlabelfit(g);
  EXPECT_EQ(fit.step, 1);
  int want = 1;
  for (int s = 6; s >= 1; --s) {
    graph_setfont(s);
    if (int(1.5 * gfx::getgtextextent("10")) <= 58) {
      want = s;
      break;
    }
  }
  EXPECT_EQ(fit.size, want);
}

TEST_F(GraphDraw, YLabelStepKeepsLabelsApart) {
  graphdesc g = linear(0, 10, 0, 10);
  EXPECT_EQ(graph_ylabelstep(g, 1), 1);  // 41 pixels for labels of 10
  g.height = 100;
  EXPECT_EQ(graph_ylabelstep(g, 6), 5);  // 10 pixels a division, 42 needed
}

TEST_F(GraphDraw, YLabelsRightAlignedAndCentredOnTheirLines) {
  graphdesc g = linear(0, 100, 0, 100);
  graph_scales(g);
  gfx::setvieworg(49, 445);
  const int leftmost = graph_ylabels(g, 1);
  graph_setfont(1);
  EXPECT_EQ(leftmost, -3 - gfx::getgtextextent("100"));
  for (int k = 0; k <= 10; ++k) {
    const std::string text = std::to_string(k * 10);
    const int w = gfx::getgtextextent(text.c_str());
    const int top = 445 + int(-k * 41.1) - 5;
    EXPECT_GT(count(9, 49 - 3 - w, top, 49 - 4, top + 10), 3) << text;
    EXPECT_EQ(count(9, 49 - 2, top, 49 + 5, top + 10), 0) << text;
    EXPECT_EQ(count(9, 0, top, 49 - 4 - w, top + 10), 0) << text;
  }
}

TEST_F(GraphDraw, LargerSizeIndexesDrawTallerText) {
  auto rows_drawn = [&](int size) {
    fill(0);
    gfx::setvieworg(0, 0);
    graph_text(10, 10, size, "Hg", 0);
    int rows = 0;
    for (int y = 0; y < 100; ++y) rows += count(9, 0, y, 200, y) > 0;
    return rows;
  };
  const int small = rows_drawn(1), large = rows_drawn(6);
  EXPECT_GT(large, small + 4);
  EXPECT_EQ(rows_drawn(0), small);
  EXPECT_EQ(rows_drawn(7), small);
}

TEST_F(GraphDraw, TitlesAroundThePlot) {
  graphdesc g = linear(0, 10, 0, 10);
  g.xtitle = "Frequency (MHz)";
  g.ytitle = "Virtual Range (Km)";
  g.title = "Main title";
  g.mainsize = 2;
  g.lblsize = g.ttlsize = 1;
  graph_draw(g);
  const int h1 = graph_fontheight(1);
  // Graph title above the frame, 5 pixels clear of it.
  EXPECT_GT(count(9, 49, 34 - 5 - 12, 635, 34 - 5), 10);
  EXPECT_EQ(count(9, 49, 34 - 4, 635, 33), 0);
  // X title below the labels, centred.
  EXPECT_GT(count(9, 49 + 200, 445 + h1 + 5, 49 + 386, 445 + h1 + 5 + h1), 10);
  // Y title reading upward left of the labels.
  EXPECT_GT(count(9, 0, 34, 49 - 10, 445), 10);
}

TEST_F(GraphDraw, NoLabelsPutsTitlesAtTheirFixedPlaces) {
  graphdesc g = linear(0, 10, 0, 10);
  g.nolabels = 1;
  g.nomaintitle = 1;
  g.xtitle = "X";
  g.ytitle = "Y axis";
  g.ttlsize = 1;
  graph_draw(g);
  EXPECT_EQ(count(9, 0, 446, 639, 445 + 14), 0);            // nothing where labels would be
  EXPECT_GT(count(9, 0, 445 + 15, 639, 445 + 15 + 12), 0);  // x title at 10 + 5
  // Y title to the left of x = 3 - 10 - 5 relative to the origin, within its height.
  EXPECT_GT(count(9, 49 + 3 - 15, 34, 49 + 3 - 15 + 12, 445), 0);
}

TEST_F(GraphDraw, DegenerateDescriptorsFinish) {
  struct Case {
    const char* what;
    graphdesc g;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, auto change) {
    graphdesc g = linear(1, 100, 1, 100);
    change(g);
    cases.push_back({what, g});
  };
  add("equal x limits", [](graphdesc& g) { g.xmax = g.xmin; });
  add("reversed y limits", [](graphdesc& g) { std::swap(g.ymin, g.ymax); });
  add("more divisions than pixels", [](graphdesc& g) { g.xdivs = 1000, g.ydivs = 30000; });
  add("no divisions", [](graphdesc& g) { g.xdivs = 0, g.ydivs = -3; });
  add("log minor step 0", [](graphdesc& g) { g.xlog = g.ylog = 1, g.xminor = 0, g.yminor = -1; });
  add("log equal limits", [](graphdesc& g) { g.xlog = g.ylog = 1, g.xmax = g.xmin; });
  add("log reversed limits", [](graphdesc& g) { g.xlog = 1, g.xmin = 100, g.xmax = 1; });
  add("log negative max", [](graphdesc& g) { g.ylog = 1, g.ymax = -5; });
  add("huge range", [](graphdesc& g) { g.xlog = 1, g.xmin = 1e-300, g.xmax = 1e300; });
  add("infinite limit", [](graphdesc& g) { g.xmax = INFINITY, g.ymin = -INFINITY; });
  add("tiny plot", [](graphdesc& g) { g.width = 1, g.height = 0; });
  add("nan limits", [](graphdesc& g) { g.xlog = 1, g.xmax = std::nan(""); });
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    graph_draw(c.g);
    EXPECT_GE(c.g.xdivs, 1);
    EXPECT_GE(c.g.ydivs, 1);
    EXPECT_EQ(gfx::getcolor(), 7);
  }
}

}  // namespace
}  // namespace nr
