// Drawing sounding files as maps through the loader: echoes at the pixels their arrival
// positions give, their colours by frequency, range and Doppler velocity, the calibration filter,
// the pulse sets left out, mode K, the ionogram data link, zoom and window reset, the keys' effect
// at the next drawing, and files that cannot be mapped or are cut short.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "echo_physics.h"
#include "iono.h"
#include "map.h"
#include "map_harness.h"
#include "platform/gfx.h"
#include "platform/screen.h"

namespace {

namespace fs = std::filesystem;
using map_test::EchoSpec;
using map_test::PulseSetSpec;

// An echo at range bin `bin` whose east phase is `east`, north phase `north` and K phase adds
// `k` (sample 0 turned by -k).
EchoSpec echo(uint16_t bin, double east, double north, double k = 0.0) {
  EchoSpec e;
  e.bin = bin;
  e.phase[4] = east;
  e.phase[7] = north;
  e.phase[0] = -k;
  return e;
}

class MapDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    map_test::start_screen();
    dir_ = fs::path(testing::TempDir()) /
           ("nr_map_" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    map_test::viewer().map.settings.data_link = 0;
  }
  void TearDown() override {
    if (HasFailure())
      map_test::save_shot((dir_ / "screen.png").string());
    else
      fs::remove_all(dir_);
  }

  void draw(const snd::Sct& sct, const std::vector<PulseSetSpec>& sets,
            const std::string& name = "a.dat") {
    map_test::write_sounding(dir_.string(), name, sct, sets);
    map_test::choose_file(dir_.string(), name);
    redraw();
  }
  void redraw() {
    EXPECT_EQ(nr::map_draw(map_test::viewer(), map_test::viewer().map, nr::kMainWindow),
              nr::EV_GET_KEY);
  }

  const nr::MapLayout& m() const { return map_test::viewer().map.layout; }
  // Lit pixels strictly inside the plot square, clear of its border ticks.
  std::set<std::pair<int, int>> lit_inside() const {
    std::set<std::pair<int, int>> lit;
    const int margin = m().q;
    for (int y = m().top + m().u + margin; y <= m().top + 11 * m().u - margin; ++y)
      for (int x = m().left + 3 * m().u + margin; x <= m().left + 13 * m().u - margin; ++x)
        if (map_test::pixel(x, y) > 0) lit.insert({x, y});
    return lit;
  }
  // The pixels the echoes of the sets should light, with their colours.
  struct Spot {
    map_test::Pixel at;
    int16_t colour;
  };
  // Checks that exactly the given spots are lit, each in its colour.
  void expect_spots(const std::vector<Spot>& spots) {
    std::set<std::pair<int, int>> want;
    for (const Spot& s : spots) {
      want.insert({s.at.x, s.at.y});
      EXPECT_EQ(map_test::pixel(s.at.x, s.at.y), s.colour) << s.at.x << "," << s.at.y;
    }
    EXPECT_EQ(lit_inside(), want);
  }
  Spot spot(const EchoSpec& e, int32_t freq, int16_t colour) const {
    const auto x = map_test::expected_echo(e, freq, 50);
    return {map_test::world_to_screen(x.east_km, x.north_km), colour};
  }

  fs::path dir_;
};

TEST_F(MapDraw, EchoesByFrequencyAtTheirArrivalPositions) {
  snd::Sct sct = map_test::make_sct("I");
  sct.sweep_type = 0;  // linear 2 to 20 MHz
  const auto limits = map_test::linear_limits(2000000, 20000000);
  const std::vector<PulseSetSpec> sets = {
      {30000, 10, {echo(2000, 0.30, -0.20), echo(1500, -0.45, 0.10)}},
      {100000, 10, {echo(2000, 0.9, 0.7), echo(1000, -1.3, -1.1), echo(3000, 0.05, 0.6)}},
      {190000, 10, {echo(2500, 1.5, -1.5)}},
  };
  draw(sct, sets);
  std::vector<Spot> spots;
  for (const auto& ps : sets)
    for (const auto& e : ps.echoes)
      spots.push_back(spot(e, ps.base_freq, map_test::band_colour(limits, ps.base_freq * 100)));
  expect_spots(spots);
  EXPECT_EQ(spots[0].colour, 1);   // 3 MHz: band 0
  EXPECT_EQ(spots[2].colour, 10);  // 10 MHz: band 6
  EXPECT_EQ(spots[5].colour, 15);  // 19 MHz: band 14
}

TEST_F(MapDraw, EchoesByRangeAndByDoppler) {
  snd::Sct sct = map_test::make_sct("B");
  sct.min_range = 0;
  sct.max_range = 1500;
  const std::vector<PulseSetSpec> sets = {
      {50000, 10, {echo(700, 0.2, 0.1, 0.004), echo(2000, -0.3, 0.2, -0.002)}},
      {80000, 10, {echo(4000, 0.1, -0.4, 0.0005), echo(9000, 0.05, 0.03, 0.03)}},
  };
  const struct { int16_t param, doppler_scale; } cases[] = {{1, 2}, {2, 2}, {2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "param " << c.param << " doppler scale " << c.doppler_scale);
    map_test::viewer().map.settings.colour_param = c.param;
    map_test::viewer().map.settings.doppler_scale = c.doppler_scale;
    draw(sct, sets);
    const auto limits =
        c.param == 1 ? map_test::linear_limits(0, 1500)
                     : map_test::linear_limits(-600 / c.doppler_scale, 600 / c.doppler_scale);
    std::vector<Spot> spots;
    std::set<int16_t> colours;
    for (const auto& ps : sets)
      for (const auto& e : ps.echoes) {
        const auto x = map_test::expected_echo(e, ps.base_freq, 50);
        const int32_t value =
            c.param == 1 ? static_cast<int32_t>(e.bin * snd::kKmPerBin) : x.doppler;
        spots.push_back(spot(e, ps.base_freq, map_test::band_colour(limits, value)));
        colours.insert(spots.back().colour);
      }
    expect_spots(spots);
    EXPECT_GT(colours.size(), 2u);  // the fixture spreads over several bands
  }
}

TEST_F(MapDraw, CrossSymbolLightsFivePixels) {
  map_test::viewer().map.settings.symbol = 1;
  const EchoSpec e = echo(2000, 0.3, 0.4);
  draw(map_test::make_sct("I"), {{50000, 10, {e}}});
  const Spot c =
      spot(e, 50000, map_test::band_colour(map_test::linear_limits(2000000, 20000000), 5000000));
  map_test::Pixel p = c.at;
  expect_spots({c,
                {{p.x + 1, p.y}, c.colour},
                {{p.x - 1, p.y}, c.colour},
                {{p.x, p.y + 1}, c.colour},
                {{p.x, p.y - 1}, c.colour}});
}

TEST_F(MapDraw, CalibrationFilterLeavesOutNearEchoes) {
  snd::Sct sct = map_test::make_sct("I");
  sct.scenarios[1].cal_index = 20;  // filter: (20 + 100) x 0.15 = 18 km
  // 15 km, 17.85 km, 18 km, 30 km, and range 0.
  const std::vector<EchoSpec> echoes = {echo(100, 1.0, 1.0), echo(119, -1.0, 1.0),
                                        echo(120, 1.0, -1.0), echo(200, -1.0, -1.0),
                                        echo(0, 0.5, 0.5)};
  const struct {
    int16_t filter;
    std::vector<size_t> drawn;
  } cases[] = {{1, {2, 3}}, {0, {0, 1, 2, 3, 4}}};
  const auto limits = map_test::linear_limits(2000000, 20000000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    map_test::viewer().map.settings.cal_filter = c.filter;
    // At 2 MHz the near echoes land far enough apart to tell.
    draw(sct, {{20000, 10, echoes}});
    std::vector<Spot> spots;
    for (size_t i : c.drawn)
      spots.push_back(spot(echoes[i], 20000, map_test::band_colour(limits, 2000000)));
    expect_spots(spots);
  }
}

TEST_F(MapDraw, PulseSetsLeftOut) {
  const EchoSpec e = echo(2000, 0.3, 0.3);
  const std::vector<PulseSetSpec> sets = {
      {40000, 0, {echo(2000, -0.3, 0.3)}},       // no noise figure
      {40000, 0x8000, {echo(2000, 0.3, -0.3)}},  // negative noise figure
      {99, 10, {echo(2000, -0.3, -0.3)}},        // below the frequency window
      {330001, 10, {echo(2000, 0.6, 0.0)}},      // above it
      {40000, 10, {e}},
  };
  draw(map_test::make_sct("I"), sets);
  expect_spots(
      {spot(e, 40000, map_test::band_colour(map_test::linear_limits(2000000, 20000000), 4000000))});
}

TEST_F(MapDraw, ModeKColoursByFrequencyIndex) {
  snd::Sct sct = map_test::make_sct("K");
  sct.freq_table = {3000000, 5000000, 0};
  const std::vector<PulseSetSpec> sets = {
      {30000, 10, {echo(2000, 0.3, 0.3)}},
      {50000, 10, {echo(2000, -0.3, 0.3)}},
      {70000, 10, {echo(2000, 0.3, -0.3)}},  // not in the table: no colour, not drawn
  };
  draw(sct, sets);
  expect_spots({spot(sets[0].echoes[0], 30000, 1), spot(sets[1].echoes[0], 50000, 9)});
}

TEST_F(MapDraw, DataLinkTakesTheIonogramsLimits) {
  snd::Sct sct = map_test::make_sct("I");
  sct.sweep_type = 0;
  sct.freq_table = {2500000, 3000000, 4000000, 5000000, 6000000};
  std::vector<PulseSetSpec> sets;
  // Echo (set s, range r) arrives with sines 0.3 s - 0.6 east and 0.1 + 0.15 r north, so no
  // two land on the same pixel.
  int s = 0;
  for (int32_t f : {25000, 30000, 40000, 50000, 60000}) {
    PulseSetSpec ps{f, 10, {}};
    int r = 0;
    for (uint16_t bin : {333, 667, 1333, 2000, 2667}) {  // 50 to 400 km
      const double east_sine = 0.3 * s - 0.6, north_sine = 0.1 + 0.15 * r++;
      ps.echoes.push_back(echo(bin, -f * 100.0 * 30.05 * east_sine / snd::kCPrime,
                               f * 100.0 * 30.1 * north_sine / snd::kCPrime));
    }
    sets.push_back(ps);
    ++s;
  }
  // An ionogram of the file, zoomed to 3-5 MHz and 100-300 km.
  map_test::write_sounding(dir_.string(), "a.dat", sct, sets);
  map_test::choose_file(dir_.string(), "a.dat");
  nr::iono_draw(map_test::viewer(), map_test::viewer().iono, 0,
                nr::main_window_rect(map_test::viewer().screen), nr::kMainWindow);
  nr::ZoomArea zoom;
  nr::iono_fill_zoom(map_test::viewer().iono, zoom);
  zoom.x_min = 3.0, zoom.x_max = 5.0, zoom.y_min = 100.0, zoom.y_max = 300.0;
  nr::iono_apply_zoom(map_test::viewer().iono, zoom);
  ASSERT_EQ(nr::iono_limits(map_test::viewer().iono.state).x_min, 3.0);

  const auto limits = map_test::linear_limits(2000000, 20000000);
  const struct {
    const char* mode;
    int16_t link;
    bool linked;
  } cases[] = {{"I", 1, true}, {"I", 0, false}, {"K", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " link " << c.link);
    sct.mode = c.mode;
    map_test::viewer().map.settings.data_link = c.link;
    draw(sct, sets, std::string(c.mode) + ".dat");
    std::vector<Spot> spots;
    for (size_t s = 0; s < sets.size(); ++s)
      for (const auto& e : sets[s].echoes) {
        const int32_t f = sets[s].base_freq;
        const double range = e.bin * snd::kKmPerBin;
        if (c.linked && (f < 30000 || f > 50000 || range < 100 || range > 300)) continue;
        const int16_t colour =
            c.mode[0] == 'K' ? nr::kMapColourOrder[s] : map_test::band_colour(limits, f * 100);
        spots.push_back(spot(e, f, colour));
      }
    EXPECT_EQ(spots.size(), c.linked ? 9u : 25u);
    expect_spots(spots);
  }
}

TEST_F(MapDraw, ZoomAndWindowReset) {
  const EchoSpec e = echo(2000, -0.05, 0.04);  // about 48 km east, 32 km north at 5 MHz
  const std::vector<PulseSetSpec> sets = {{50000, 10, {e}}};
  const int16_t colour = map_test::band_colour(map_test::linear_limits(2000000, 20000000), 5000000);
  draw(map_test::make_sct("I"), sets);
  expect_spots({spot(e, 50000, colour)});

  nr::ZoomArea zoom;
  nr::map_fill_zoom(map_test::viewer().map, zoom);
  zoom.x_min = 0, zoom.x_max = 100, zoom.y_min = 0, zoom.y_max = 100;
  nr::map_apply_zoom(map_test::viewer().map, zoom);
  redraw();
  const Spot zoomed = spot(e, 50000, colour);
  expect_spots({zoomed});
  const auto x = map_test::expected_echo(e, 50000, 50);
  EXPECT_NEAR(zoomed.at.x, m().left + 3 * m().u + x.east_km / 100 * 10 * m().u, 0.5);

  nr::DisplayState& state = map_test::viewer().display;
  state = {};
  state.display_mode = 0;
  EXPECT_EQ(nr::map_keys(map_test::viewer(), map_test::viewer().map, nr::key::kF2), nr::EV_DRAW);
  redraw();
  EXPECT_EQ(map_test::viewer().map.settings.win_xmax, 500);
  expect_spots({spot(e, 50000, colour)});
}

// A key changes the settings at once but the map only at its next drawing.
TEST_F(MapDraw, KeysTakeEffectAtTheNextDrawing) {
  snd::Sct sct = map_test::make_sct("I");
  sct.scenarios[1].cal_index = 20;
  const EchoSpec near = echo(100, 0.6, 0.6), far = echo(3000, 0.1, -0.2);
  const std::vector<PulseSetSpec> sets = {{20000, 10, {near, far}}};
  const auto freq_limits = map_test::linear_limits(2000000, 20000000);
  const int16_t colour = map_test::band_colour(freq_limits, 2000000);
  nr::DisplayState& state = map_test::viewer().display;
  state = {};
  state.display_mode = 0;
  draw(sct, sets);

  // Each key leaves the picture alone; the next drawing shows its effect.
  const auto press = [&](uint16_t key) {
    const auto before = map_test::pixels(0, m().top, 639, 479);
    EXPECT_EQ(nr::map_keys(map_test::viewer(), map_test::viewer().map, key), nr::EV_GET_KEY);
    EXPECT_EQ(map_test::pixels(0, m().top, 639, 479), before);
    redraw();
  };
  // Shift-F2: the map shows twice the window.
  press(nr::key::kShiftF2);
  EXPECT_EQ(map_test::viewer().map.settings.km_scale, 2);
  expect_spots({spot(near, 20000, colour), spot(far, 20000, colour)});
  // Shift-F4: the calibration filter leaves out the 15 km echo.
  press(nr::key::kShiftF4);
  expect_spots({spot(far, 20000, colour)});
  // Shift-F6: colour by range (0 to 1500 km, linear).
  press(nr::key::kShiftF6);
  expect_spots({spot(far, 20000, map_test::band_colour(map_test::linear_limits(0, 1500), 450))});
  // Shift-F1: crosses.
  press(nr::key::kShiftF1);
  EXPECT_EQ(lit_inside().size(), 5u);
}

TEST_F(MapDraw, SoundingWithoutAMap) {
  const std::vector<PulseSetSpec> sets = {{50000, 10, {echo(2000, 0.3, 0.3)}}};
  for (const char* mode : {"P", "IF", "Z"}) {
    SCOPED_TRACE(mode);
    draw(map_test::make_sct(mode), sets, std::string(mode) + ".dat");
    EXPECT_EQ(map_test::message_text(), "Cannot create map for this file.");
    EXPECT_EQ(platform::screen().cell(1, 1).fg, 4);
    EXPECT_EQ(lit_inside().size(), 0u);
    EXPECT_EQ(map_test::pixel(m().left + 3 * m().u, m().top + m().u), 0);
    // The information line is printed at the top of the main window.
    std::string row;
    for (int col = 0; col < 80; ++col) row += static_cast<char>(platform::screen().cell(4, col).ch);
    EXPECT_NE(row.find(std::string(mode) + ".dat"), std::string::npos) << row;
  }
}

TEST_F(MapDraw, FileCutInsideAPulseSet) {
  const std::vector<PulseSetSpec> sets = {
      {50000, 10, {echo(2000, 0.3, 0.3)}},
      {60000, 10, {echo(2000, -0.3, 0.3), echo(2000, 0.1, 0.1)}}};
  const std::string path =
      map_test::write_sounding(dir_.string(), "cut.dat", map_test::make_sct("I"), sets);
  fs::resize_file(path, fs::file_size(path) - 2 - 20);  // the chain's end and part of an echo
  map_test::choose_file(dir_.string(), "cut.dat");
  redraw();
  const auto limits = map_test::linear_limits(2000000, 20000000);
  expect_spots({spot(sets[0].echoes[0], 50000, map_test::band_colour(limits, 5000000))});
  EXPECT_NE(map_test::message_text().find("File Read Error (Data)"), std::string::npos)
      << map_test::message_text();
}

}  // namespace
