// Map display pieces on the screen model: layout figures, colour scale steps and bands, the frame
// with its ticks, legend and texts, the echo symbols, the zoom record and the settings keys.
#include "map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "map_harness.h"
#include "platform/gfx.h"
#include "platform/screen.h"

namespace {

using map_test::pixel;

using map_test::linear_limits;
using map_test::log_limits;

class MapScreen : public ::testing::Test {
 protected:
  void SetUp() override { map_test::start_screen(); }
  const nr::MapLayout& m() const { return map_test::viewer().map.layout; }
  // Every ink pixel of `text` drawn alone at (x, y) (relative to the map's origin) in `font`
  // and direction (dx, dy) is lit in colour 3 on the present screen.
  void expect_text(const char* font, int x, int y, const char* text, int dx = 1, int dy = 0) {
    const std::vector<uint8_t> actual = map_test::pixels(0, 0, 639, 479);
    gfx::setviewport(0, 0, 639, 479);
    gfx::clearscreen(gfx::kClearViewport);
    gfx::setcolor(3);
    ASSERT_GE(gfx::setfont(font), 0) << font;
    gfx::setgtextvector(static_cast<int16_t>(dx), static_cast<int16_t>(dy));
    gfx::moveto(static_cast<int16_t>(m().left + x), static_cast<int16_t>(m().top + y));
    gfx::outgtext(text);
    gfx::setgtextvector(1, 0);
    int ink = 0, missing = 0;
    for (int p = 0; p < 640 * 480; ++p) {
      if (map_test::pixel(p % 640, p / 640) != 3) continue;
      ++ink;
      missing += actual[p] != 3;
    }
    EXPECT_GT(ink, 0) << text;
    EXPECT_EQ(missing, 0) << "\"" << text << "\" at " << x << "," << y;
  }
};

TEST(MapLayout, FiguresFollowFromTheMainWindow) {
  struct Case {
    nr::TextRect rect;
    int16_t left, top, right, bottom, u, q, h2, c3, h3, b;
  } cases[] = {
      // 640 x 400: u = min(40, 33).
      {{5, 1, 29, 80}, 0, 64, 639, 463, 33, 8, 4, 5, 2, 22},
      // With a mouse the main window ends at column 74: 592 x 416.
      {{5, 1, 30, 74}, 0, 64, 591, 479, 34, 8, 4, 5, 2, 22},
      // A small area: every figure rounds toward zero.
      {{2, 3, 9, 40}, 16, 16, 319, 143, 10, 2, 1, 1, 0, 6},
  };
  map_test::viewer().screen.cell_width = 8;
  map_test::viewer().screen.cell_height = 16;
  for (const Case& c : cases) {
    nr::map_layout(map_test::viewer().map, map_test::viewer().screen, c.rect);
    const nr::MapLayout& l = map_test::viewer().map.layout;
    SCOPED_TRACE(c.rect.bottom);
    EXPECT_EQ(l.left, c.left);
    EXPECT_EQ(l.top, c.top);
    EXPECT_EQ(l.right, c.right);
    EXPECT_EQ(l.bottom, c.bottom);
    EXPECT_EQ(l.u, c.u);
    EXPECT_EQ(l.q, c.q);
    EXPECT_EQ(l.h2, c.h2);
    EXPECT_EQ(l.c3, c.c3);
    EXPECT_EQ(l.h3, c.h3);
    EXPECT_EQ(l.b, c.b);
  }
}

TEST(MapLayout, HitTestAndZoomRecordCoverThePlotSquare) {
  map_test::viewer().screen.cell_width = 8;
  map_test::viewer().screen.cell_height = 16;
  nr::map_layout(map_test::viewer().map, map_test::viewer().screen,
                 {5, 1, 29, 80});  // u 33: the square is x 99 to 429, y 97 to 427
  nr::map_defaults(map_test::viewer().map);
  const struct {
    int16_t x, y;
    int hit;
  } points[] = {{99, 97, 1},  {429, 427, 1}, {98, 200, 0}, {430, 200, 0},
                {200, 96, 0}, {200, 428, 0}, {264, 262, 1}};
  for (const auto& p : points)
    EXPECT_EQ(nr::map_hit(map_test::viewer().map, p.x, p.y), p.hit) << p.x << "," << p.y;

  map_test::viewer().map.settings.km_scale = 2;
  nr::ZoomArea zoom;
  nr::map_fill_zoom(map_test::viewer().map, zoom);
  EXPECT_EQ(zoom.view_left, 99);
  EXPECT_EQ(zoom.view_top, 97);
  EXPECT_EQ(zoom.view_right, 429);
  EXPECT_EQ(zoom.view_bottom, 427);
  // The window travels without the km scale.
  EXPECT_EQ(zoom.x_min, -500);
  EXPECT_EQ(zoom.x_max, 500);
  EXPECT_EQ(zoom.y_min, -500);
  EXPECT_EQ(zoom.y_max, 500);

  zoom.x_min = 10, zoom.x_max = 20, zoom.y_min = -40, zoom.y_max = -30;
  nr::map_apply_zoom(map_test::viewer().map, zoom);
  EXPECT_EQ(map_test::viewer().map.settings.win_xmin, 10);
  EXPECT_EQ(map_test::viewer().map.settings.win_xmax, 20);
  EXPECT_EQ(map_test::viewer().map.settings.win_ymin, -40);
  EXPECT_EQ(map_test::viewer().map.settings.win_ymax, -30);

  // A window of no width or height is refused: the old one stays.
  const nr::ZoomArea flat[] = {{0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 1, 0},
                               {0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 1, 1},
                               {0, 0, 0, 0, 0, 0, 0, 0, NAN, 0, 1, 0}};
  for (const auto& z : flat) {
    nr::map_apply_zoom(map_test::viewer().map, z);
    EXPECT_EQ(map_test::viewer().map.settings.win_xmin, 10);
    EXPECT_EQ(map_test::viewer().map.settings.win_ymax, -30);
  }
  nr::map_reset_window(map_test::viewer().map);
  EXPECT_EQ(map_test::viewer().map.settings.win_xmin, -500);
  EXPECT_EQ(map_test::viewer().map.settings.win_ymax, 500);
  EXPECT_EQ(map_test::viewer().map.settings.km_scale, 2);  // only the window is reset
}

TEST_F(MapScreen, ScaleLimitsByParameterAndScaling) {
  struct Case {
    const char* mode;
    int16_t param, scaling, sweep_type, doppler_scale;
    nr::BandLimits expected;
  } cases[] = {
      {"I", 0, 0, 1, 2, log_limits(2000000, 20000000)},  // automatic: the sweep type
      {"I", 0, 0, 3, 2, log_limits(2000000, 20000000)},
      {"I", 0, 0, 0, 2, linear_limits(2000000, 20000000)},
      {"B", 0, 2, 1, 2, linear_limits(2000000, 20000000)},  // linear forced
      {"i", 0, 1, 0, 2, log_limits(2000000, 20000000)},     // logarithmic forced
      {"K", 0, 0, 0, 2, linear_limits(1000000, 2000000)},   // K: 1 to 2 MHz
      {"I", 1, 0, 1, 2, linear_limits(0, 1500)},            // range: automatic is linear
      {"I", 1, 2, 1, 2, linear_limits(0, 1500)},
      {"I", 2, 1, 1, 2, linear_limits(-300, 300)},  // Doppler: always linear
      {"K", 2, 0, 0, 1, linear_limits(-600, 600)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " param " << c.param << " scaling " << c.scaling);
    snd::Sct sct = map_test::make_sct(c.mode);
    sct.sweep_type = c.sweep_type;
    nr::MapSettings& s = map_test::viewer().map.settings;
    s.colour_param = c.param;
    s.colour_scaling = c.scaling;
    s.doppler_scale = c.doppler_scale;
    const auto limits = nr::map_scale(map_test::viewer(), map_test::viewer().map, sct);
    ASSERT_TRUE(limits.has_value());
    EXPECT_EQ(*limits, c.expected);
  }
}

TEST_F(MapScreen, LogarithmicFrequencyBands) {
  snd::Sct sct = map_test::make_sct("I");
  sct.sweep_type = 1;
  const auto t = nr::map_scale(map_test::viewer(), map_test::viewer().map, sct);
  ASSERT_TRUE(t.has_value());
  EXPECT_NEAR((*t)[1], 2.33e6, 0.005e6);
  EXPECT_EQ((*t)[15], 20000000);
  const struct {
    int32_t value;
    int16_t colour;
  } cases[] = {
      {25000000, 15},    // above T15: band 14
      {20000000, 15},    // T15 itself
      {1000000, 1},      // below T0: band 0
      {(*t)[1], 1},      // a band holds its upper limit
      {(*t)[1] + 1, 9},  // and not its lower one
      {(*t)[8], 14},    {(*t)[8] + 1, 8}, {(*t)[14] + 1, 15},
  };
  for (const auto& c : cases)
    EXPECT_EQ(nr::map_band_colour(map_test::viewer().map.bands, c.value), c.colour) << c.value;
}

TEST_F(MapScreen, LogarithmicScaleFromZeroFallsBackToLinear) {
  snd::Sct sct = map_test::make_sct("I");
  sct.min_range = 0;
  sct.max_range = 1500;
  map_test::viewer().map.settings.colour_param = 1;
  map_test::viewer().map.settings.colour_scaling = 1;
  const auto t = nr::map_scale(map_test::viewer(), map_test::viewer().map, sct);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(*t, linear_limits(0, 1500));
  EXPECT_NE(map_test::message_text().find("linear"), std::string::npos) << map_test::message_text();
}

// A sweep type that is neither linear nor logarithmic (a damaged header) gets linear bands of
// its own, not those of the map drawn before it.
TEST_F(MapScreen, OtherSweepTypesGetLinearBands) {
  snd::Sct sct = map_test::make_sct("I");
  sct.start_freq = 2000000;
  sct.finish_freq = 20000000;
  sct.sweep_type = 1;
  ASSERT_TRUE(nr::map_scale(map_test::viewer(), map_test::viewer().map, sct)
                  .has_value());  // logarithmic bands first
  for (const int16_t type : {-1, 4, 7}) {
    sct.sweep_type = type;
    const auto t = nr::map_scale(map_test::viewer(), map_test::viewer().map, sct);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(*t, linear_limits(2000000, 20000000)) << type;
  }
}

TEST_F(MapScreen, ModesWithoutAMap) {
  const struct {
    const char* mode;
    bool mapped;
  } cases[] = {{"I", true},   {"b", true},   {"K", true},  {"P", false}, {"p", false},
               {"IF", false}, {"kf", false}, {"X", false}, {"", false}};
  for (const auto& c : cases) {
    gfx::setviewport(0, 0, 639, 479);
    gfx::clearscreen(gfx::kClearViewport);
    const bool mapped =
        nr::map_scale(map_test::viewer(), map_test::viewer().map, map_test::make_sct(c.mode))
            .has_value();
    EXPECT_EQ(mapped, c.mapped) << c.mode;
    // The frame is drawn only for a map.
    EXPECT_EQ(pixel(m().left + 3 * m().u, m().top + m().u), c.mapped ? 7 : 0) << c.mode;
  }
}

TEST_F(MapScreen, FrameTicksAndLegend) {
  map_test::start_screen(400);  // 640 x 400: u 33, q 8, b 22
  ASSERT_TRUE(nr::map_scale(map_test::viewer(), map_test::viewer().map, map_test::make_sct("I"))
                  .has_value());
  const int L = m().left, T = m().top, u = 33, q = 8, b = 22, h2 = 4, h3 = 2, c3 = 5;
  // The plot square's border, 330 pixels a side.
  for (int i = 0; i <= 10 * u; ++i) {
    EXPECT_EQ(pixel(L + 3 * u + i, T + u), 7) << i;
    EXPECT_EQ(pixel(L + 3 * u + i, T + 11 * u), 7) << i;
    EXPECT_EQ(pixel(L + 3 * u, T + u + i), 7) << i;
    EXPECT_EQ(pixel(L + 13 * u, T + u + i), 7) << i;
  }
  EXPECT_EQ(pixel(L + 3 * u - 1, T + 6 * u + 3), 0);
  EXPECT_EQ(pixel(L + 3 * u + 1, T + 6 * u + 3), 0);
  for (int i = 1; i < 10; ++i) {
    const int x = L + 3 * u + i * u, y = T + u + i * u;
    // Minor ticks cross each edge from h3 outside to c3 - h3 inside.
    EXPECT_EQ(pixel(x, T + u - h3), 7);
    EXPECT_EQ(pixel(x, T + u - h3 + c3), 7);
    EXPECT_EQ(pixel(x, T + u - h3 + c3 + 1), i == 5 ? 7 : 0) << i;
    EXPECT_EQ(pixel(L + 13 * u - h3 + c3, y), 7);
    EXPECT_EQ(pixel(L + 13 * u - h3 + c3 + 1, y), i == 5 ? 7 : 0) << i;
    // Major ticks (i = 5) reach from h2 outside to q - h2 inside.
    EXPECT_EQ(pixel(L + 3 * u - h2, y), i == 5 ? 7 : 0) << i;
    EXPECT_EQ(pixel(x, T + 11 * u - h2 + q), i == 5 ? 7 : 0) << i;
  }
  // Legend bands bottom to top in the colour order, inside a frame of colour 7.
  for (int k = 0; k < 15; ++k) {
    const int y = T + 11 * u - k * b - b / 2;
    EXPECT_EQ(pixel(L + 13 * u + q + q / 2, y), nr::kMapColourOrder[k]) << k;
  }
  EXPECT_EQ(pixel(L + 13 * u + q - 1, T + 11 * u - 7 * b), 7);
  EXPECT_EQ(pixel(L + 13 * u + 2 * q + 1, T + 11 * u - 7 * b), 7);
  EXPECT_EQ(pixel(L + 13 * u + q + 2, T + 11 * u + 1), 7);
  EXPECT_EQ(pixel(L + 13 * u + q + 2, T + 11 * u - 15 * b - 1), 7);
  if (HasFailure()) map_test::save_shot(testing::TempDir() + "map_frame.png");
}

TEST_F(MapScreen, TitlesAndNames) {
  const int u = m().u, h2 = m().h2, W = m().width, H = m().height;
  const int titles_height = m().bottom - m().top;
  const char* params[] = {"FREQ_MHz", "Virtual Range (km)", "Doppler Velocity"};
  for (int16_t param = 0; param < 3; ++param) {
    SCOPED_TRACE(param);
    map_test::viewer().map.settings.colour_param = param;
    ASSERT_TRUE(nr::map_scale(map_test::viewer(), map_test::viewer().map, map_test::make_sct("I"))
                    .has_value());
    const int len = static_cast<int>(std::strlen(params[param]));
    expect_text("f h15 w12 b t'courier'", (W - 192) / 2, 2, "Spotgrid  V 3.01");
    ASSERT_TRUE(nr::map_scale(map_test::viewer(), map_test::viewer().map, map_test::make_sct("I"))
                    .has_value());
    expect_text("f h12 w9 b t'courier'", (W - 84) / 2, 11 * u + h2 + 14, "EAST_KM");
    ASSERT_TRUE(nr::map_scale(map_test::viewer(), map_test::viewer().map, map_test::make_sct("I"))
                    .has_value());
    expect_text("f h12 w9 b t'courier'", 3 * u - h2 - 54, (H - 96) / 2 + 96, "NORTH_KM", 0, 1);
    ASSERT_TRUE(nr::map_scale(map_test::viewer(), map_test::viewer().map, map_test::make_sct("I"))
                    .has_value());
    expect_text("f h12 w9 b t'courier'", W - 14, titles_height / 2 - (9 * len) / 2, params[param],
                0, -1);
  }
}

TEST_F(MapScreen, AxisNumbersFollowTheKmScale) {
  const int u = m().u, h2 = m().h2;
  const char* font = "f h10 w8 b t'courier'";
  const struct {
    int16_t km_scale;
    const char* first;
    const char* last;
  } cases[] = {{1, "-500", "500"}, {2, "-1000", "1000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.km_scale);
    map_test::viewer().map.settings.km_scale = c.km_scale;
    const int lf = static_cast<int>(std::strlen(c.first)),
              ll = static_cast<int>(std::strlen(c.last));
    const auto draw = [] {
      ASSERT_TRUE(nr::map_scale(map_test::viewer(), map_test::viewer().map, map_test::make_sct("I"))
                      .has_value());
    };
    draw();
    expect_text(font, 3 * u - 4 * lf, 11 * u + h2 + 2, c.first);
    draw();
    expect_text(font, 13 * u - 4 * ll, 11 * u + h2 + 2, c.last);
    draw();
    expect_text(font, 8 * u - 4, 11 * u + h2 + 2, "0");
    draw();
    expect_text(font, (3 * u - h2 - 2) - 8 * lf, 11 * u - 5, c.first);
    draw();
    expect_text(font, (3 * u - h2 - 2) - 8 * ll, u - 5, c.last);
  }
}

TEST_F(MapScreen, LegendNumbers) {
  const int x = 13 * m().u + 2 * m().q + 3, base = 11 * m().u, b = m().b;
  const char* font = "f h10 w8 b t'courier'";
  // Frequency limits in MHz.
  snd::Sct sct = map_test::make_sct("I");
  sct.sweep_type = 0;
  ASSERT_TRUE(nr::map_scale(map_test::viewer(), map_test::viewer().map, sct).has_value());
  expect_text(font, x, base - 5, " 2.00");
  ASSERT_TRUE(nr::map_scale(map_test::viewer(), map_test::viewer().map, sct).has_value());
  expect_text(font, x, base - 5 - 15 * b, "20.00");
  // Range limits as whole numbers.
  map_test::viewer().map.settings.colour_param = 1;
  ASSERT_TRUE(nr::map_scale(map_test::viewer(), map_test::viewer().map, sct).has_value());
  expect_text(font, x, base - 5 - 3 * b, "300");
  // Mode K by frequency: the frequency table, in the middle of the bands.
  map_test::viewer().map.settings.colour_param = 0;
  snd::Sct k = map_test::make_sct("K");
  k.freq_table = {2500000, 4750000, 0, 9000000};
  ASSERT_TRUE(nr::map_scale(map_test::viewer(), map_test::viewer().map, k).has_value());
  expect_text(font, x, base - b / 2, " 2.50");
  ASSERT_TRUE(nr::map_scale(map_test::viewer(), map_test::viewer().map, k).has_value());
  expect_text(font, x, base - b / 2 - b, " 4.75");
  // The table ends at its first 0: nothing in band 2 and above.
  ASSERT_TRUE(nr::map_scale(map_test::viewer(), map_test::viewer().map, k).has_value());
  EXPECT_EQ(map_test::count_lit(m().left + x, m().top + base - 3 * b, m().left + x + 60,
                                m().top + base - 2 * b - 1),
            0);
}

TEST_F(MapScreen, EchoSymbols) {
  ASSERT_TRUE(nr::map_scale(map_test::viewer(), map_test::viewer().map, map_test::make_sct("I"))
                  .has_value());
  const std::vector<uint8_t> before = map_test::pixels(0, 0, 639, 479);
  const struct {
    int16_t symbol;
    double east, north;
    int lit;
  } cases[] = {{0, 123.0, -234.0, 1}, {1, -321.5, 87.25, 5}, {1, 900.0, 0.0, 0}};
  for (const auto& c : cases) {
    map_test::viewer().map.settings.symbol = c.symbol;
    gfx::setcolor(12);
    nr::map_point(map_test::viewer().map.settings, c.east, c.north);
    const map_test::Pixel p = map_test::world_to_screen(c.east, c.north);
    const std::vector<uint8_t> after = map_test::pixels(0, 0, 639, 479);
    int changed = 0;
    for (size_t i = 0; i < after.size(); ++i) {
      if (after[i] == before[i]) continue;
      ++changed;
      const int x = static_cast<int>(i % 640), y = static_cast<int>(i / 640);
      EXPECT_EQ(std::abs(x - p.x) + std::abs(y - p.y), x == p.x && y == p.y ? 0 : 1)
          << x << "," << y;
      EXPECT_EQ(after[i], 12);
    }
    EXPECT_EQ(changed, c.lit) << c.east << "," << c.north;
    gfx::setcliprgn(0, 0, 639, 479);
    gfx::setvieworg(0, 0);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        gfx::setcolor(static_cast<int16_t>(before[(p.y + dy) * 640 + p.x + dx]));
        gfx::setpixel(static_cast<int16_t>(p.x + dx), static_cast<int16_t>(p.y + dy));
      }
    ASSERT_TRUE(nr::map_scale(map_test::viewer(), map_test::viewer().map, map_test::make_sct("I"))
                    .has_value());
  }
}

// Each key: its message, the setting after it, and the event it returns.
TEST_F(MapScreen, SettingsKeys) {
  using namespace nr::key;
  nr::DisplayState& state = map_test::viewer().display;
  state = {};
  state.display_mode = 0;
  struct Step {
    uint16_t key;
    const char* message;  // nullptr: none shown
    int16_t event;
    int16_t nr::MapSettings::*field;
    int16_t value;
  } steps[] = {
      {kShiftF1, "Map symbol set to cross.", nr::EV_GET_KEY, &nr::MapSettings::symbol, 1},
      {kShiftF1, "Map symbol set to point.", nr::EV_GET_KEY, &nr::MapSettings::symbol, 0},
      {kShiftF2, "Map KM scale doubled.", nr::EV_GET_KEY, &nr::MapSettings::km_scale, 2},
      {kShiftF2, "Map KM scale normal.", nr::EV_GET_KEY, &nr::MapSettings::km_scale, 1},
      {kShiftF3, "Doppler velocity scale normal.", nr::EV_GET_KEY, &nr::MapSettings::doppler_scale,
       1},
      {kShiftF3, "Doppler velocity scale doubled.", nr::EV_GET_KEY, &nr::MapSettings::doppler_scale,
       2},
      {kShiftF4, "Cal pulse filter on.", nr::EV_GET_KEY, &nr::MapSettings::cal_filter, 1},
      {kShiftF4, "Cal pulse filter off.", nr::EV_GET_KEY, &nr::MapSettings::cal_filter, 0},
      {kShiftF5, "Colour scaling set to logarithmic.", nr::EV_GET_KEY,
       &nr::MapSettings::colour_scaling, 1},
      {kShiftF5, "Colour scaling set to linear.", nr::EV_GET_KEY, &nr::MapSettings::colour_scaling,
       2},
      {kShiftF5, "Colour scaling set to automatic.", nr::EV_GET_KEY,
       &nr::MapSettings::colour_scaling, 0},
      {kShiftF6, "Colour parameter set to Range.", nr::EV_GET_KEY, &nr::MapSettings::colour_param,
       1},
      {kShiftF6, "Colour parameter set to Doppler.", nr::EV_GET_KEY, &nr::MapSettings::colour_param,
       2},
      {kShiftF6, "Colour parameter set to Frequency.", nr::EV_GET_KEY,
       &nr::MapSettings::colour_param, 0},
      {kF12, "Map/Ionogram Data Link OFF", nr::EV_DRAW, &nr::MapSettings::data_link, 0},
      {kF12, "Map/Ionogram Data Link ON", nr::EV_DRAW, &nr::MapSettings::data_link, 1},
      {kF2, nullptr, nr::EV_DRAW, &nr::MapSettings::symbol, 0},
      {kF3, nullptr, nr::EV_GET_KEY, &nr::MapSettings::symbol, 0},
      {kShiftF7, nullptr, nr::EV_GET_KEY, &nr::MapSettings::symbol, 0},
  };
  for (const Step& s : steps) {
    nr::show_message(map_test::viewer(), " ", 14);
    SCOPED_TRACE(testing::Message() << std::hex << s.key);
    EXPECT_EQ(nr::map_keys(map_test::viewer(), map_test::viewer().map, s.key), s.event);
    EXPECT_EQ(map_test::viewer().map.settings.*s.field, s.value);
    EXPECT_EQ(map_test::message_text(), s.message ? s.message : "");
    if (s.message != nullptr) {
      EXPECT_EQ(platform::screen().cell(1, 1).fg, 2);
    }
  }
}

TEST_F(MapScreen, SettingsKeysOutsideMapModeChangeNothing) {
  nr::DisplayState& state = map_test::viewer().display;  // ionogram mode
  state = {};
  map_test::viewer().map.settings.win_xmin = 5;
  const uint16_t keys[] = {nr::key::kF2,      nr::key::kShiftF1, nr::key::kShiftF2,
                           nr::key::kShiftF3, nr::key::kShiftF4, nr::key::kShiftF5,
                           nr::key::kShiftF6, nr::key::kF12};
  for (uint16_t k : keys) {
    nr::show_message(map_test::viewer(), " ", 14);
    EXPECT_EQ(nr::map_keys(map_test::viewer(), map_test::viewer().map, k), nr::EV_GET_KEY)
        << std::hex << k;
    EXPECT_EQ(map_test::message_text(), "");
  }
  const nr::MapSettings& s = map_test::viewer().map.settings;
  const nr::MapSettings initial;
  EXPECT_EQ(s.win_xmin, 5);
  EXPECT_EQ(s.symbol, initial.symbol);
  EXPECT_EQ(s.km_scale, initial.km_scale);
  EXPECT_EQ(s.doppler_scale, initial.doppler_scale);
  EXPECT_EQ(s.cal_filter, initial.cal_filter);
  EXPECT_EQ(s.colour_scaling, initial.colour_scaling);
  EXPECT_EQ(s.colour_param, initial.colour_param);
  EXPECT_EQ(s.data_link, initial.data_link);
}

}  // namespace
