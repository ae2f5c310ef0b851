// sndscale --profile end to end on model soundings whose profiles are known: hmF2 and the
// profile columns in CSV, the profile member in JSON, SAOXML with a ProfileList validating
// against the DTD, and the --field option's errors.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "day.h"
#include "plasma_density.h"
#include "support/run.h"
#include "support/scratch.h"

namespace {

using testsupport::read_file;
using testsupport::run_program;
using testsupport::ScratchDir;

constexpr int kEveryNth = 12;  // of a day's 96 soundings: 8 through the day and night

std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> out;
  std::stringstream s(line);
  for (std::string cell; std::getline(s, cell, sep);) out.push_back(cell);
  if (!line.empty() && line.back() == sep) out.push_back("");
  return out;
}

class SndscaleProfile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "day");
    sndmodel::DayOptions o;
    o.date = *sndmodel::CivilDate::parse("2024-03-21");
    o.seed = 3;
    o.tier = sndmodel::Tier::Clean;
    int i = 0;
    sndmodel::make_day(o, [&](sndmodel::DaySounding& s) {
      if (i++ % kEveryNth) return;
      const auto path = dir / "day" / s.name;
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(s.bytes.data()), static_cast<long>(s.bytes.size()));
      hmF2[path.string()] = s.conditions.layers[2].hm_km;
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.4f,%.3f", s.conditions.field.gyro_ground_mhz,
                    s.conditions.field.dip_deg);
      field = buf;
    });
  }
  ScratchDir dir{"sndscale_profile"};
  const std::string prog = testsupport::bin_path("sndscale");
  std::map<std::string, double> hmF2;  // the model's, by file
  std::string field;                   // the site's, as --field wants it
};

TEST_F(SndscaleProfile, CsvGivesHmF2AndTheProfileOfEverySounding) {
  const auto r = run_program(prog, {"--profile", "--field", field, (dir / "day").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::stringstream lines(r.out);
  std::string header;
  std::getline(lines, header);
  const auto head = split(header, ',');
  const std::vector<std::string> added = {"hmF2", "ymF2", "hmE", "hmF1", "profile_status",
                                          "profile_height_km", "profile_plasma_mhz",
                                          "profile_density_m3"};
  ASSERT_GE(head.size(), added.size());
  EXPECT_EQ(std::vector<std::string>(head.end() - static_cast<long>(added.size()), head.end()), added);
  const std::size_t at = head.size() - added.size();
  int rows = 0, within_10km = 0;
  for (std::string line; std::getline(lines, line);) {
    const auto row = split(line, ',');
    ASSERT_EQ(row.size(), head.size()) << line.substr(0, 200);
    ++rows;
    ASSERT_EQ(row[at + 4], "ok") << row[0];
    const double err = std::abs(std::stod(row[at]) - hmF2.at(row[0]));
    EXPECT_LT(err, 20.0) << row[0];
    within_10km += err <= 10.0;
    const auto heights = split(row[at + 5], ' '), plasma = split(row[at + 6], ' '),
               density = split(row[at + 7], ' ');
    ASSERT_EQ(heights.size(), plasma.size());
    ASSERT_EQ(heights.size(), density.size());
    ASSERT_GT(heights.size(), 10u);
    for (std::size_t i = 1; i < heights.size(); ++i)
      EXPECT_GT(std::stod(heights[i]), std::stod(heights[i - 1])) << row[0];
    const double f = std::stod(plasma[plasma.size() / 2]);
    EXPECT_NEAR(std::stod(density[density.size() / 2]),
                snd::trueheight::kDensityPerMhzSquared * f * f, 1e-3 * 1.24e10 * f * f + 1e6);
  }
  EXPECT_EQ(rows, static_cast<int>(hmF2.size()));
  // hmF2 within 10 km on at least 7 of the 8 (the goal is 90% of many), within 20 km on all.
  EXPECT_GE(within_10km, rows - 1);
  // Without --profile the columns are not there.
  const auto plain = run_program(prog, {(dir / "day").string()});
  EXPECT_EQ(plain.out.find("hmF2"), std::string::npos);
}

TEST_F(SndscaleProfile, JsonHoldsTheProfileWithItsAssumptions) {
  const auto r = run_program(prog, {"--profile", "--format", "json", "--field", field,
                                    (dir / "day").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* member :
       {"\"profile\": {\"status\": \"ok\", \"algorithm\": \"SND-LAMINATION\", \"version\": \"1.0\", \"hmF2\": ",
        "\"field\": {\"gyro_mhz\": ", "\"layers\": [{\"layer\": ", "\"assumptions\": [\"start: ",
        "\"points\": [", "\"source\": \"laminated\"", "\"source\": \"topside_model\"",
        "\"valley E-F"})
    EXPECT_NE(r.out.find(member), std::string::npos) << member;
}

TEST_F(SndscaleProfile, SaoxmlProfileListValidatesAgainstTheDtd) {
  const auto out = dir / "day.xml";
  const auto r = run_program(prog, {"--profile", "--format", "saoxml", "-o", out.string(), "--field",
                                    field, (dir / "day").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string xml = read_file(out);
  for (const char* element :
       {"<Custom Name=\"hmF2\" Val=\"", "<Custom Name=\"ymF2\" Val=\"", "<Custom Name=\"hmE\" Val=\"",
        "<ProfileList Num=\"1\">\n<Profile Algorithm=\"SND-LAMINATION\" AlgorithmVersion=\"1.0\" "
        "Type=\"vertical\"",
        "<Tabulated Num=\"", "<AltitudeList Type=\"float\" Units=\"km\">",
        "<ProfileValueList Name=\"PlasmaFrequency\" Type=\"float\" Units=\"MHz\">",
        "<ProfileValley Model=\"E ", "<TopsideChapman PeakHeight=\"", "<AlgorithmOptions>start: "})
    EXPECT_NE(xml.find(element), std::string::npos) << element;
  const auto v = run_program("/usr/bin/xmllint", {"--noout", "--dtdvalid", SCALER_DTD, out.string()});
  EXPECT_EQ(v.status, 0) << v.err;
}

TEST_F(SndscaleProfile, FieldOptionErrors) {
  for (const char* bad : {"1.2", "0,60", "6,60", "1.2,95", "1.2,60,-5", "1.2,60,300,1", "x,60"}) {
    const auto r = run_program(prog, {"--profile", "--field", bad, (dir / "day").string()});
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--field wants GYRO,DIP[,HEIGHT]"), std::string::npos) << bad << ": " << r.err;
  }
  // Without a field the scaler's gyrofrequency and a dip of 60 degrees are assumed, and said so.
  const auto r = run_program(prog, {"--profile", "--format", "json", (dir / "day").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("field assumed (none set for the station)"), std::string::npos);
}

}  // namespace
