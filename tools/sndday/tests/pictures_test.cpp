// The frequency-time and range-time pictures put a sounding's cells where their layout says:
// a tiny span made in memory, drawn to PNG and read back.
#include <gtest/gtest.h>

#include <cmath>

#include "pictures.h"
#include "support/png.h"
#include "support/scratch.h"

namespace sndday {
namespace {

using testsupport::ScratchDir;

constexpr double kScale = kPngDotsPerInch / kPointsPerInch;
constexpr uint32_t kWhite = 0xFFFFFF;

// Three soundings an hour apart, each with one F-window O echo at 5 MHz and one in the band.
struct TinySpan {
  std::vector<Sounding> soundings;
  Span span;
  TinySpan() {
    for (int i = 0; i < 3; ++i) {
      Sounding s;
      s.time = 1711000800 + 3600 * i;  // 2024-03-21T06:00Z + i hours
      s.path = "s" + std::to_string(i);
      s.start_mhz = 1;
      s.finish_mhz = 10;
      for (double f : {1.0, 5.0, 5.5, 10.0}) {
        FrequencyColumn c{f, NAN, NAN, NAN, NAN};
        if (f == 5.0) c.f_o_db = 60 + 10 * i;
        s.columns.push_back(c);
      }
      s.band.push_back({300.0 + 100 * i, 50.0 + 5 * i});
      soundings.push_back(s);
    }
    span.start = 1710979200;  // 2024-03-21T00:00Z
    span.end = span.start + 86400;
    span.title_date = "2024-03-21";
    for (const Sounding& s : soundings) span.soundings.push_back(&s);
  }
};

// The pixel at a point of a panel, in the PNG's dots.
uint32_t pixel_at(const testsupport::Image& img, double x_pt, double y_pt) {
  return img.at(int(std::lround(x_pt * kScale)), int(std::lround(y_pt * kScale)));
}

TEST(Pictures, FrequencyTimeCellsStandAtTheirTimeAndFrequency) {
  TinySpan t;
  ScratchDir dir("sndday_fti");
  std::string error;
  ASSERT_TRUE(draw_fti(t.span, Format::Png, (dir / "fti.png").string(), error)) << error;
  const auto img = testsupport::read_png(dir / "fti.png");
  ASSERT_EQ(img.width, 1050);
  const Panel p = fti_layout(t.span).panels[2];  // F, O
  uint32_t previous = 0;
  for (int i = 0; i < 3; ++i) {
    // Inside the cell [t_i, t_i + 1 h) x [5, 5.5) MHz: coloured, brighter for a stronger echo.
    const uint32_t c = pixel_at(img, p.px(6.5 + i), p.py(5.25));
    EXPECT_NE(c, kWhite) << "sounding " << i;
    EXPECT_NE(c, previous);
    previous = c;
    // No echo at 2 MHz, none in the other panels.
    EXPECT_EQ(pixel_at(img, p.px(6.5 + i), p.py(2.0)), kWhite);
    const Panel e = fti_layout(t.span).panels[0];
    EXPECT_EQ(pixel_at(img, e.px(6.5 + i), e.py(5.25)), kWhite);
  }
  // Before the first sounding and after the last one's column: nothing.
  EXPECT_EQ(pixel_at(img, p.px(5.5), p.py(5.25)), kWhite);
  EXPECT_EQ(pixel_at(img, p.px(9.5), p.py(5.25)), kWhite);
}

TEST(Pictures, RangeTimeCellsStandAtTheirTimeAndRange) {
  TinySpan t;
  ScratchDir dir("sndday_rti");
  std::string error;
  const Band band{4.5, 5.5};
  ASSERT_TRUE(draw_rti(t.span, band, Format::Png, (dir / "rti.png").string(), error)) << error;
  const auto img = testsupport::read_png(dir / "rti.png");
  const Panel p = rti_layout(t.span, band);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(pixel_at(img, p.px(6.5 + i), p.py(302.5 + 100 * i)), kWhite) << i;
    EXPECT_EQ(pixel_at(img, p.px(6.5 + i), p.py(302.5 + 100 * ((i + 1) % 3))), kWhite) << i;
  }
}

}  // namespace
}  // namespace sndday
