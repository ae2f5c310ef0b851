// The sample soundings of sndsynth drawn as maps: echoes gather where the generator placed the
// layers' clusters (Wakefield site: E at 45 km east 30 km north, F1 at -35, 70, F2 at 85, 110, and
// their two-hop echoes twice as far out) among a few noise echoes, whichever parameter colours
// them; the stepped-range and P-mode samples give no map; damaged files end their maps quietly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "map.h"
#include "map_harness.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;

class MapSamples : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::path(testing::TempDir()) / ("nr_map_samples_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    const testsupport::RunResult r =
        testsupport::run_program(testsupport::bin_path("sndsynth"), {dir_.string()});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  static void TearDownTestSuite() {
    if (!testing::UnitTest::GetInstance()->Failed()) fs::remove_all(dir_);
  }
  void SetUp() override {
    map_test::start_screen();
    map_test::viewer().map.settings.data_link = 0;
  }
  static fs::path dir_;
};
fs::path MapSamples::dir_;

TEST_F(MapSamples, EchoesGatherAtTheClusters) {
  const struct {
    double east, north;
  } clusters[] = {{45.0, 30.0}, {-35.0, 70.0},  {85.0, 110.0},
                  {90.0, 60.0}, {-70.0, 140.0}, {170.0, 220.0}};
  const nr::MapLayout& m = map_test::viewer().map.layout;
  for (const char* file : {"95123000.SND", "95123001.SND", "95123005.SND", "95123012.SND"}) {
    for (int16_t param = 0; param < 3; ++param) {
      SCOPED_TRACE(testing::Message() << file << " colour parameter " << param);
      map_test::viewer().map.settings.colour_param = param;
      map_test::choose_file(dir_.string(), file);
      nr::map_draw(map_test::viewer(), map_test::viewer().map, nr::kMainWindow);
      int lit = 0, near = 0;  // lit pixels, and those near a cluster
      std::set<int> colours;
      std::array<int, 6> per_cluster{};
      for (int y = m.top + m.u + m.q; y <= m.top + 11 * m.u - m.q; ++y)
        for (int x = m.left + 3 * m.u + m.q; x <= m.left + 13 * m.u - m.q; ++x) {
          const int c = map_test::pixel(x, y);
          if (c <= 0) continue;
          ++lit;
          colours.insert(c);
          for (int k = 0; k < 6; ++k) {
            const auto p = map_test::world_to_screen(clusters[k].east, clusters[k].north);
            if (std::abs(x - p.x) <= 15 && std::abs(y - p.y) <= 15) {
              ++near;
              ++per_cluster[k];
              break;
            }
          }
        }
      EXPECT_GT(lit, 100);
      // The clusters' boxes are a twentieth of the square but hold most echoes: lit pixels lie
      // there more than ten times as densely as elsewhere.
      const double side = 10.0 * m.u - 2 * m.q, boxes = 6 * 31.0 * 31.0;
      EXPECT_GT(near / boxes, 10 * (lit - near) / (side * side - boxes)) << near << " of " << lit;
      for (int k = 0; k < 3; ++k) EXPECT_GT(per_cluster[k], 10) << "cluster " << k;
      EXPECT_GT(colours.size(), 1u);
      if (HasFailure())
        map_test::save_shot(
            (dir_ / (std::string(file) + "_" + std::to_string(param) + ".png")).string());
    }
  }
}

TEST_F(MapSamples, SoundingsWithoutAMap) {
  for (const char* file : {"95123010.SND", "95123011.SND"}) {
    map_test::choose_file(dir_.string(), file);
    nr::map_draw(map_test::viewer(), map_test::viewer().map, nr::kMainWindow);
    EXPECT_EQ(map_test::message_text(), "Cannot create map for this file.") << file;
  }
}

TEST_F(MapSamples, DamagedFilesEndTheirMapsQuietly) {
  for (const char* file : {"95123014.SND", "95123015.SND", "95123020.SND", "95123021.SND",
                           "95123022.SND", "95123023.SND", "OPERLOG.TXT", "95123000.IRG"}) {
    SCOPED_TRACE(file);
    map_test::choose_file(dir_.string(), file);
    EXPECT_EQ(nr::map_draw(map_test::viewer(), map_test::viewer().map, nr::kMainWindow),
              nr::EV_GET_KEY);
  }
}

}  // namespace
