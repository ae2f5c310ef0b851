// The map in the novareel program, headless: the sample sounding drawn as a map after F3 with its
// clusters where sndsynth put them, the map keys' messages through the key dispatcher and their
// effect on the next drawing, a zoom dragged with the mouse and F2 back to the full window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "session.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

// The headless screen: 8 x 8 cells, 60 rows; with the mouse the main window takes columns 1 to
// 74 from row 5, so the map area is 592 x 448 pixels from (0, 32) and u = min(37, 37).
constexpr int kLeft = 0, kTop = 32, kU = 37;
constexpr int kSquareX = kLeft + 3 * kU, kSquareY = kTop + kU, kSide = 10 * kU;

using nr::testing::Image;

// Pixels other than black in [x1, x2] x [y1, y2].
int lit(const Image& img, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += img.at(x, y) != 0;
  return n;
}

// Screen pixel of a world point (km) in a window, as the map's world-to-view conversion gives.
struct Window {
  double x1, y1, x2, y2;
};
std::pair<int, int> pixel_of(const Window& w, double east, double north) {
  return {kSquareX + static_cast<int>(std::lround((east - w.x1) * kSide / (w.x2 - w.x1))),
          kSquareY + static_cast<int>(std::lround((w.y2 - north) * kSide / (w.y2 - w.y1)))};
}

class MapProgram : public nr::testing::Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    write_samples();
  }
  // Runs novareel with the keys after the map of the first sounding (95123000.SND) is shown;
  // returns the exit status.
  int run(const std::string& keys) {
    return Session::run("Enter wait(100) Enter wait(100) F3 wait(100) Down wait(100) " + keys +
                        " Esc y")
        .status;
  }
  std::string shot(const std::string& name) { return "shot(" + (dir_ / name).string() + ")"; }
  std::string text(const std::string& name) { return "text(" + (dir_ / name).string() + ")"; }
  Image image(const std::string& name) { return nr::testing::read_png(dir_ / name); }
  // The message window's first text row.
  std::string message(const std::string& name) {
    const std::vector<std::string> rows = testsupport::read_lines(dir_ / name);
    return rows.size() > 1 ? rows[1] : "";
  }
};

// The layers' clusters of the Wakefield samples, one hop and two.
constexpr double kClusters[][2] = {{45, 30}, {-35, 70},  {85, 110},
                                   {90, 60}, {-70, 140}, {170, 220}};

// Most lit pixels of the plot square lie in 31-pixel boxes around the clusters.
void expect_clusters(const Image& img, const Window& w) {
  int near = 0, boxes = 0, k = 0;
  for (const auto& c : kClusters) {
    const bool one_hop = k++ < 3;
    const auto [x, y] = pixel_of(w, c[0], c[1]);
    if (x - 15 < kSquareX || x + 15 > kSquareX + kSide || y - 15 < kSquareY ||
        y + 15 > kSquareY + kSide)
      continue;
    const int n = lit(img, x - 15, y - 15, x + 15, y + 15);
    if (one_hop) {
      EXPECT_GT(n, 10) << c[0] << "," << c[1];
    }
    near += n;
    boxes += 31 * 31;
  }
  const int all = lit(img, kSquareX + 8, kSquareY + 8, kSquareX + kSide - 8, kSquareY + kSide - 8);
  const double rest = (kSide - 16.0) * (kSide - 16.0) - boxes;
  EXPECT_GT(near / double(boxes), 10 * (all - near) / rest) << near << " of " << all;
}

TEST_F(MapProgram, SampleSoundingShowsItsClusters) {
  ASSERT_EQ(run(shot("map.png")), 2);
  const Image img = image("map.png");
  ASSERT_EQ(img.width, 640);
  // The plot square's border in colour 7 (light grey).
  EXPECT_EQ(img.at(kSquareX, kSquareY), 0xAAAAAAu);
  EXPECT_EQ(img.at(kSquareX + kSide, kSquareY + kSide), 0xAAAAAAu);
  expect_clusters(img, {-500, -500, 500, 500});
}

TEST_F(MapProgram, MapKeysShowTheirMessages) {
  const struct {
    const char* key;
    const char* message;
  } steps[] = {
      {"S-F5", "Colour scaling set to logarithmic."},
      {"S-F5", "Colour scaling set to linear."},
      {"S-F5", "Colour scaling set to automatic."},
      {"S-F1", "Map symbol set to cross."},
      {"S-F2", "Map KM scale doubled."},
      {"S-F3", "Doppler velocity scale normal."},
      {"S-F4", "Cal pulse filter on."},
      {"S-F6", "Colour parameter set to Range."},
      {"F12", "Map/Ionogram Data Link OFF"},
      {"F12", "Map/Ionogram Data Link ON"},
  };
  std::string keys;
  for (size_t i = 0; i < std::size(steps); ++i)
    keys += std::string(steps[i].key) + " wait(50) " + text(std::to_string(i) + ".txt") + " ";
  // F11 belongs to the ionogram: in map mode it changes nothing.
  keys += "F11 wait(50) " + text("f11.txt");
  ASSERT_EQ(run(keys), 2);
  for (size_t i = 0; i < std::size(steps); ++i)
    EXPECT_NE(message(std::to_string(i) + ".txt").find(steps[i].message), std::string::npos)
        << steps[i].key << ": " << message(std::to_string(i) + ".txt");
  EXPECT_EQ(message("f11.txt").find("P mode plot type"), std::string::npos);
}

TEST_F(MapProgram, ZoomDraggedOnTheMapAndSetDefault) {
  // The band from plot pixel (129, 111) to (239, 221) of the 370-pixel square over +-500 km.
  const int x1 = kSquareX + 129, y1 = kSquareY + 111, x2 = kSquareX + 239, y2 = kSquareY + 221;
  const std::string drag = "F9 wait(50) drag(" + std::to_string(x1) + "," + std::to_string(y1) +
                           "," + std::to_string(x2) + "," + std::to_string(y2) + ") wait(50) Enter";
  ASSERT_EQ(run(shot("full.png") + " " + drag + " wait(100) " + shot("zoomed.png") +
                " F2 wait(100) " + shot("reset.png")),
            2);
  const double km = 1000.0 / kSide;
  const Window zoomed{-500 + 129 * km, 500 - 221 * km, -500 + 239 * km, 500 - 111 * km};
  expect_clusters(image("zoomed.png"), zoomed);
  // F2 brings back the +-500 km window: the same map as before the zoom.
  const Image full = image("full.png"), reset = image("reset.png");
  ASSERT_EQ(full.width, 640);
  ASSERT_EQ(reset.width, 640);
  EXPECT_EQ(full.differing(reset, kLeft, kTop + 8, 589, 479), 0);
  EXPECT_GT(lit(full, kSquareX + 1, kSquareY + 1, kSquareX + kSide - 1, kSquareY + kSide - 1),
            lit(image("zoomed.png"), kSquareX + 1, kSquareY + 1, kSquareX + kSide - 1,
                kSquareY + kSide - 1) /
                4);
}

// Pixels that differ between two screenshots below the message window.
int differing(const Image& a, const Image& b) {
  return a.width == 640 ? a.differing(b, 0, kTop, 639, 479) : -1;
}

// The Doppler scale and the colour scaling change the next drawing (F2 draws again), and
// switching back gives the same picture; the data link, on from the start, makes a map after a
// zoomed ionogram show only the zoom's echoes, and F12 draws it at once with all of them.
TEST_F(MapProgram, SettingsKeysChangeTheNextDrawing) {
  ASSERT_EQ(
      run("S-F6 S-F6 F2 wait(100) " + shot("doppler.png") + " S-F3 F2 wait(100) " +
          shot("doppler2.png") + " S-F3 F2 wait(100) " + shot("doppler1.png") +
          " S-F6 F2 wait(100) " + shot("auto.png") + " S-F5 F2 wait(100) " + shot("log.png") +
          " S-F5 F2 wait(100) " + shot("linear.png") + " S-F5 F2 wait(100) " + shot("auto2.png")),
      2);
  EXPECT_GT(differing(image("doppler.png"), image("doppler2.png")), 20) << "Doppler scale";
  EXPECT_EQ(differing(image("doppler.png"), image("doppler1.png")), 0);
  EXPECT_GT(differing(image("log.png"), image("linear.png")), 20) << "colour scaling";
  EXPECT_EQ(differing(image("auto.png"), image("auto2.png")), 0);

  ASSERT_EQ(Session::run(
                "Enter wait(100) Enter wait(100) Down wait(100) F9 wait(50) drag(200,150,330,300) "
                "wait(50) Enter wait(100) F3 wait(100) " +
                shot("linked.png") + " F12 wait(100) " + shot("unlinked.png") + " Esc y")
                .status,
            2);
  const Image linked = image("linked.png"), unlinked = image("unlinked.png");
  ASSERT_EQ(linked.width, 640);
  ASSERT_EQ(unlinked.width, 640);
  const int in_linked =
                lit(linked, kSquareX + 1, kSquareY + 1, kSquareX + kSide - 1, kSquareY + kSide - 1),
            in_unlinked = lit(unlinked, kSquareX + 1, kSquareY + 1, kSquareX + kSide - 1,
                              kSquareY + kSide - 1);
  EXPECT_GT(in_linked, 20) << "no map after the zoomed ionogram";
  EXPECT_LT(in_linked * 2, in_unlinked) << in_linked << " against " << in_unlinked;
}

}  // namespace
