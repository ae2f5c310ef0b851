// Unit tests of the plot geometry, tick steps, sample values, record access, number reading,
// command interpretation and report texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "commands.h"
#include "fatal.h"
#include "geometry.h"
#include "samples.h"
#include "screens.h"
#include "settings.h"

namespace tracepen {
namespace {

TEST(Tickstep, StepsByLimit) {
  const struct {
    int32_t span, step;
  } cases[] = {{-5, 1},        {0, 1},          {10, 1},          {11, 2},          {50, 5},
               {100, 10},      {101, 20},       {360, 50},        {4096, 500},      {10000, 1000},
               {50001, 10000}, {500000, 50000}, {500001, 100000}, {8978038, 100000}};
  for (const auto& c : cases) EXPECT_EQ(tickstep(c.span), c.step) << "span " << c.span;
}

TEST(Ticks, MultiplesStrictlyInsideWithoutZero) {
  EXPECT_EQ(ticks_between(-2048, 2048, 500),
            (std::vector<int32_t>{-2000, -1500, -1000, -500, 500, 1000, 1500, 2000}));
  EXPECT_EQ(ticks_between(-180, 180, 50), (std::vector<int32_t>{-150, -100, -50, 50, 100, 150}));
  EXPECT_EQ(ticks_between(0, 30, 10), (std::vector<int32_t>{10, 20}));
  EXPECT_EQ(ticks_between(-25, -5, 10), (std::vector<int32_t>{-20, -10}));
  EXPECT_TRUE(ticks_between(10, 10, 1).empty());
  EXPECT_TRUE(ticks_between(10, -10, 1).empty());  // swapped range: nothing to mark
  // A full 32-bit range is bounded by the largest step.
  EXPECT_EQ(ticks_between(INT32_MIN, INT32_MAX, tickstep(span32(INT32_MIN, INT32_MAX))).size(),
            42948u);
}

TEST(Ticks, SpanHeldAtLimits) {
  EXPECT_EQ(span32(-2048, 2048), 4096);
  EXPECT_EQ(span32(INT32_MIN, INT32_MAX), INT32_MAX);
  EXPECT_EQ(span32(INT32_MAX, INT32_MIN), INT32_MIN);
}

TEST(Geometry, AreasOf640x480) {
  const struct { int16_t rows, h; } modes[] = {{60, 440}, {30, 400}};
  for (const auto& m : modes) {
    const Areas a = compute_areas(640, 480, m.rows);
    const int16_t h = m.h;
    EXPECT_EQ(a.full.x2, 638);
    EXPECT_EQ(a.full.y2, h);
    EXPECT_EQ(a.single.x1, 2);
    EXPECT_EQ(a.single.y2, h - 1);
    EXPECT_EQ(a.upper.y2, h / 2);
    EXPECT_EQ(a.lower.y1, h / 2);
    EXPECT_EQ(a.lower.x2, 638);
    // Polar square: half side min((640-3)/2, (h-1)/2) around (319, h/2).
    const int d = std::min(318, (h - 1) / 2);
    EXPECT_EQ(a.polar.x1, 319 - d);
    EXPECT_EQ(a.polar.x2, 319 + d);
    EXPECT_EQ(a.polar.y1, h / 2 - d);
    EXPECT_EQ(a.polar.y2, h / 2 + d);
    // Two squares of side 318 touching at 319.
    EXPECT_EQ(a.left_square.x1, 1);
    EXPECT_EQ(a.left_square.x2, 319);
    EXPECT_EQ(a.right_square.x1, 319);
    EXPECT_EQ(a.right_square.x2, 637);
    EXPECT_EQ(a.left_square.y1, h / 2 - 159);
    EXPECT_EQ(a.right_square.y2, h / 2 + 159);
  }
}

TEST(Geometry, DegenerateModesStayFinite) {
  // No rows, a tiny screen: no division by zero and the square loop ends.
  const Areas a = compute_areas(4, 4, 0);
  EXPECT_EQ(a.left_square.x2 - a.left_square.x1, 1);
  const Areas b = compute_areas(640, 480, 5);
  EXPECT_EQ(b.full.y2, 0);
}

TEST(Geometry, LeftMarginAndLabels) {
  EXPECT_EQ(left_margin_x(0, 100), -10);
  EXPECT_EQ(left_margin_x(30, 80), 25);
  EXPECT_EQ(left_margin_x(0, 5), 0);                            // truncates toward zero
  EXPECT_EQ(left_margin_x(-32768, 32767), -32768 + (-1) / 10);  // 16-bit span wraps to -1
  const Point x = xlabel_corner({100, 200}, 24);
  EXPECT_EQ(x.x, 88);
  EXPECT_EQ(x.y, 200);
  const Point y = ylabel_corner({100, 200}, 24);
  EXPECT_EQ(y.x, 76);
  EXPECT_EQ(y.y, 195);
  const Point t = title_corner({630, 3}, 100);
  EXPECT_EQ(t.x, 520);
  EXPECT_EQ(t.y, 18);
}

// Labels the view's edge would cut: moved whole inside when they keep clear of their
// neighbours, else left out, so "-2000" never shows as "000".
TEST(Geometry, CutXLabelsMovedOrLeftOut) {
  // Five-character labels 40 pixels wide, 8 pixels apart, in a view 300 pixels wide.
  const std::vector<Label> row = {
      {{-16, 9}, 40}, {{32, 9}, 40}, {{130, 9}, 40}, {{200, 9}, 40}, {{290, 9}, 40}};
  const auto placed = place_xlabels(row, 300, 8);
  ASSERT_EQ(placed.size(), 5u);
  EXPECT_FALSE(placed[0]);  // moved to 0..40 it would come within 8 of the next
  EXPECT_EQ(placed[1]->x, 32);
  EXPECT_EQ(placed[2]->x, 130);
  EXPECT_EQ(placed[3]->x, 200);
  ASSERT_TRUE(placed[4]);  // moved to 260..300, 20 clear of 200..240
  EXPECT_EQ(placed[4]->x, 260);
  EXPECT_EQ(placed[4]->y, 9);
  // The same end label beside a nearer neighbour, and a label wider than the view.
  EXPECT_FALSE(place_xlabels({{{220, 9}, 40}, {{290, 9}, 40}}, 300, 8)[1]);
  EXPECT_FALSE(place_xlabels({{{0, 9}, 40}}, 30, 8)[0]);
}

TEST(Geometry, YLabelsCrossTheAxisWhenOneIsCut) {
  // Labels right-aligned at x 20 (axis at 30): "-1000" reaches left of the view.
  const std::vector<Label> cut = {{{-20, 50}, 40}, {{-4, 100}, 24}};
  const auto moved = place_ylabels(cut, 30, 600);
  ASSERT_TRUE(moved[0] && moved[1]);
  EXPECT_EQ(moved[0]->x, 40);  // left edge 10 right of the axis, as they ended 10 left of it
  EXPECT_EQ(moved[1]->x, 40);
  EXPECT_EQ(moved[0]->y, 50);
  // All fit: unchanged.
  const std::vector<Label> fit = {{{0, 50}, 40}, {{16, 100}, 24}};
  const auto kept = place_ylabels(fit, 60, 600);
  EXPECT_EQ(kept[0]->x, 0);
  EXPECT_EQ(kept[1]->x, 16);
  // Fitting on neither side: left out.
  const auto none = place_ylabels({{{-20, 50}, 40}}, 30, 60);
  EXPECT_FALSE(none[0]);
}

TEST(Samples, Values) {
  EXPECT_DOUBLE_EQ(rmsval(3, 4), 5.0);
  EXPECT_DOUBLE_EQ(msval(3, 4), 25.0);
  EXPECT_DOUBLE_EQ(rmsval(0, 0), 0.0);
  EXPECT_DOUBLE_EQ(phaseval(0, 0), 0.0);
  EXPECT_NEAR(phaseval(-1, 0), 57.296 * std::atan2(0.0, -1.0), 1e-9);
  EXPECT_NEAR(phaseval(0, 1), 90.0, 0.01);
  EXPECT_NEAR(phaseval(0, -1), -90.0, 0.01);
  EXPECT_DOUBLE_EQ(msval(-32768, -32768), 2.0 * 32768.0 * 32768.0);
}

TEST(Samples, RecordWordsAndShortRecords) {
  // Two pulses, two receivers: word 1 + 4p + 2r is X, the next Y.
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const int16_t words[] = {7, 10, 11, 20, 21, 30, 31, 40, 41, /* second record cut: */ 8, -5};
  std::fwrite(words, sizeof words, 1, f);
  std::rewind(f);
  EchoRecord r(9);
  r.read(f);
  EXPECT_EQ(r.x(0, 0), 10);
  EXPECT_EQ(r.y(0, 1), 21);
  EXPECT_EQ(r.x(1, 0), 30);
  EXPECT_EQ(r.y(1, 1), 41);
  EXPECT_EQ(r.x(2, 0), 0);  // beyond the record
  EXPECT_EQ(r.y(100, 1), 0);
  r.read(f);  // short: the words read replace, the rest stay
  EXPECT_EQ(r.x(0, 0), -5);
  EXPECT_EQ(r.x(1, 0), 30);
  std::fclose(f);
  EchoRecord empty(0);
  EXPECT_EQ(empty.x(0, 0), 0);
}

TEST(Numbers, ReadLikeFixedWidthIntegers) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {{"10", 10}, {"  -42", -42}, {"+7x", 7}, {"", 0},
               {"abc", 0}, {"12a4", 12},   {"- 5", 0}, {"2147483648", INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(read_long(c.text), c.value) << c.text;
  EXPECT_EQ(read_int("70000"), static_cast<int16_t>(70000));
  EXPECT_EQ(read_int("-3"), -3);
}

TEST(Commands, Split) {
  EXPECT_EQ(split_words("START,10"), (std::vector<std::string>{"START", "10"}));
  EXPECT_EQ(split_words("  st   10 , x"), (std::vector<std::string>{"st", "10", "x"}));
  EXPECT_TRUE(split_words("").empty());
  EXPECT_TRUE(split_words(" , ,").empty());
  EXPECT_TRUE(split_words(nullptr).empty());
}

TEST(Commands, Lines) {
  const FileLimits limits{2, 4, 40};
  const struct {
    const char* line;
    Action action;
  } actions[] = {{"ex", Action::Exit},   {"QUIT", Action::Exit}, {"lo", Action::Load},
                 {"file", Action::Load}, {"?", Action::Help},    {"h", Action::Help},
                 {"s 10", Action::Que},  {"m", Action::Que},     {"", Action::Que},
                 {"mo q", Action::Que},  {"mo", Action::Que},    {"exits", Action::Que},
                 {"e", Action::Que},     {"st 10", Action::Plot}};
  for (const auto& c : actions) {
    Settings s;
    EXPECT_EQ(run_command(c.line, limits, s), c.action) << c.line;
  }
  Settings s;
  EXPECT_EQ(run_command(nullptr, limits, s), Action::Que);

  const auto after = [&](std::initializer_list<const char*> lines) {
    Settings t;
    for (const char* l : lines) run_command(l, limits, t);
    return t;
  };
  EXPECT_EQ(after({"st 10"}).start, 10);
  EXPECT_EQ(after({"START,10"}).start, 10);
  EXPECT_EQ(after({"en -3"}).end, -3);
  EXPECT_EQ(after({"mi -70000"}).minimum, -70000);
  EXPECT_EQ(after({"ma"}).maximum, 0);
  EXPECT_EQ(after({"rx 3"}).receiver, 1);
  EXPECT_EQ(after({"rx 0"}).receiver, 0);
  EXPECT_EQ(after({"rec 2"}).receiver, 1);
  EXPECT_EQ(after({"pset 99"}).pulse_set, 39);
  EXPECT_EQ(after({"ps -1"}).pulse_set, 0);
  EXPECT_EQ(after({"pu 3"}).pulse, 2);
  EXPECT_EQ(after({"pu 9"}).pulse, 3);

  const struct {
    const char* line;
    uint16_t mode;
    int32_t maximum, minimum;
  } modes[] = {{"mo r", kModeRms, 3072, -409},    {"mo pb", kModePolarBoth, 2048, -2048},
               {"mo p", kModePolar, 2048, -2048}, {"mo mb", kModeMsBoth, 8388608, -559240},
               {"mo xy", kModeXY, 2048, -2048},   {"mode,ms", kModeMs, 8388608, -419430},
               {"MO X", kModeX, 2048, -2048}};
  for (const auto& m : modes) {
    const Settings t = after({"ma 5", m.line});
    EXPECT_EQ(t.mode, m.mode) << m.line;
    EXPECT_EQ(t.maximum, m.maximum) << m.line;
    EXPECT_EQ(t.minimum, m.minimum) << m.line;
  }
  // A mode that is not understood leaves everything as it was.
  const Settings q = after({"mo r", "mo q"});
  EXPECT_EQ(q.mode, kModeRms);
  EXPECT_EQ(q.maximum, 3072);
}

TEST(Commands, LimitsOfAnEmptyFile) {
  Settings s;
  run_command("rx 5", FileLimits{0, 0, 0}, s);
  run_command("ps 5", FileLimits{0, 0, 0}, s);
  EXPECT_EQ(s.receiver, 0);
  EXPECT_EQ(s.pulse_set, 0);
}

TEST(Report, Lines) {
  EXPECT_EQ(fatal_line(kFatalOpen, "./a.dat", "No such file or directory"),
            "File opening error on ./a.dat : No such file or directory");
  EXPECT_EQ(fatal_line(kFatalFontDir, "courb.FON", nullptr),
            "No directory for courb.FON specified");
  EXPECT_EQ(fatal_line(kFatalRegister, "/x/courb.FON", nullptr),
            "-ve status returned from _registerfonts(/x/courb.FON)");
  EXPECT_EQ(fatal_line(kFatalSetFont, "b h10 t'courier'", nullptr),
            "Fail status returned from _setfont(b h10 t'courier')");
  EXPECT_EQ(fatal_line(kFatalGraphics, "", nullptr), "Unable to set graphics video mode");
  EXPECT_EQ(fatal_line(kFatalProgram, "Bad Mode specification", nullptr),
            "Program error 'Bad Mode specification'");
}

TEST(Fonts, PathFromDirectory) {
  EXPECT_EQ(font_path("/usr/share/wine/fonts/"), "/usr/share/wine/fonts/courb.FON");
  EXPECT_EQ(font_path("fonts"), "fonts/courb.FON");
  EXPECT_EQ(font_path(""), "/courb.FON");
}

}  // namespace
}  // namespace tracepen
