// sndscale end to end: the CSV columns and order, the JSON fields, SAOXML validating against the
// DTD, the options and the exit statuses, threads and file lists.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ionogram_builder.h"
#include "support/run.h"
#include "support/scratch.h"

namespace {

using testsupport::read_file;
using testsupport::run_program;
using testsupport::ScratchDir;

void write(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A day sounding at time t (foF2 8 MHz, foE 3 MHz) and, for `night`, one without E whose sweep
// ends below foF2.
std::vector<uint8_t> sounding(int32_t t, bool night) {
  scalertest::IonogramBuilder b(1.0, night ? 6.0 : 12.0, 0.05);
  scalertest::IonogramBuilder::Layers l;
  l.foE = night ? 0 : 3.0;
  l.fmin = 1.6;
  b.layers(l);
  b.set_time(t);
  return b.bytes();
}

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream s(line);
  for (std::string cell; std::getline(s, cell, ',');) out.push_back(cell);
  if (!line.empty() && line.back() == ',') out.push_back("");
  return out;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string l; std::getline(s, l);) out.push_back(l);
  return out;
}

class Sndscale : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "days");
    write(dir / "days" / "b_late.snd", sounding(1711000900, false));
    write(dir / "days" / "a_later_night.snd", sounding(1711001800, true));
    write(dir / "days" / "c_early.snd", sounding(1711000000, false));
  }
  ScratchDir dir{"sndscale"};
  const std::string prog = testsupport::bin_path("sndscale");
};

TEST_F(Sndscale, CsvRowsSortedByTimeWithEmptyCellsForNoValue) {
  const auto r = run_program(prog, {(dir / "days").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = lines(r.out);
  ASSERT_EQ(rows.size(), 4u);
  const std::string values =
      "file,time_utc,station,foF2,fxF2,foF1,foE,foEs,fbEs,fmin,hpE,hpF,hpF2,hpEs,M3000F2,MUF3000F2,"
      "vx,vy,vz";
  ASSERT_EQ(rows[0].substr(0, values.size()), values);
  const auto head = split(rows[0]);
  ASSERT_EQ(head.size(), 3u + 2 * 16);
  EXPECT_EQ(head[19], "foF2_conf");
  EXPECT_EQ(head.back(), "vz_conf");
  const auto first = split(rows[1]), second = split(rows[2]), third = split(rows[3]);
  ASSERT_EQ(first.size(), head.size());
  EXPECT_NE(first[0].find("c_early.snd"), std::string::npos);
  EXPECT_EQ(first[1], "2024-03-21T05:46:40Z");
  EXPECT_EQ(first[2], "WK");
  EXPECT_NEAR(std::stod(first[3]), 8.0, 0.1);  // foF2
  EXPECT_NEAR(std::stod(first[6]), 3.0, 0.1);  // foE
  EXPECT_TRUE(first[7].empty());               // no foEs
  EXPECT_FALSE(first[19].empty());             // foF2 confidence
  EXPECT_TRUE(first[19 + 4].empty());          // no foEs, no confidence
  EXPECT_NE(second[0].find("b_late.snd"), std::string::npos);
  // The night sounding: the sweep ends below foF2 and there is no E.
  EXPECT_NE(third[0].find("a_later_night.snd"), std::string::npos);
  EXPECT_TRUE(third[3].empty());
  EXPECT_TRUE(third[6].empty());
  EXPECT_FALSE(third[11].empty());  // h'F
}

TEST_F(Sndscale, JsonHoldsValuesLettersTracesAndFlags) {
  const auto r = run_program(prog, {"--format", "json", (dir / "days" / "c_early.snd").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* field :
       {"\"soundings\"",
        "\"file\"",
        "\"time_utc\": \"2024-03-21T05:46:40Z\"",
        "\"station\"",
        "\"characteristics\"",
        "\"foF2\": {\"ursi\": \"00\", \"name\": \"foF2\", \"units\": \"MHz\", \"value\": ",
        "\"hpE\": {\"ursi\": \"24\", \"name\": \"h'E\"",
        "\"confidence\"",
        "\"qualifying\"",
        "\"descriptive\"",
        "\"note\": \"no sporadic E trace\"",
        "\"drift\"",
        "\"vz\"",
        "\"flags\"",
        "\"spread_f\": false",
        "\"traces\"",
        "\"layer\": \"F2\", \"polarization\": \"X\"",
        "\"frequency_mhz\"",
        "\"range_km\"",
        "\"amplitude_db\"",
        "\"east_km\"",
        "\"north_km\"",
        "\"doppler_mps\""})
    EXPECT_NE(r.out.find(field), std::string::npos) << field;
  EXPECT_NE(
      r.out.find(
          "\"foEs\": {\"ursi\": \"30\", \"name\": \"foEs\", \"units\": \"MHz\", \"value\": null"),
      std::string::npos);
}

TEST_F(Sndscale, SaoxmlValidatesAgainstTheDtd) {
  const auto out = dir / "day.xml";
  const auto r = run_program(prog, {"--format", "saoxml", "-o", out.string(), "--station",
                                    "WK21,Wakefield,-34.08,117.69", (dir / "days").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string xml = read_file(out);
  EXPECT_NE(
      xml.find("<SAORecord FormatVersion=\"5.0\" StartTimeUTC=\"2024-03-21 -081 05:46:40.000\" "
               "URSICode=\"WK21\" StationName=\"Wakefield\" GeoLatitude=\"-34.080\" "
               "GeoLongitude=\"117.690\""),
      std::string::npos);
  EXPECT_NE(xml.find("<URSI ID=\"00\""), std::string::npos);
  EXPECT_NE(xml.find("<TraceValueList Name=\"DopplerVelocity\""), std::string::npos);
  EXPECT_NE(xml.find("<AutoScaler Name=\"sndscale\""), std::string::npos);
  const auto v =
      run_program("/usr/bin/xmllint", {"--noout", "--dtdvalid", SCALER_DTD, out.string()});
  EXPECT_EQ(v.status, 0) << v.err;
  // The DTD does reject what breaks its rules.
  std::string bad = xml;
  bad.replace(bad.find("Layer=\"F2\""), 10, "Layer=\"G7\"");
  std::ofstream(dir / "bad.xml") << bad;
  EXPECT_NE(run_program("/usr/bin/xmllint",
                        {"--noout", "--dtdvalid", SCALER_DTD, (dir / "bad.xml").string()})
                .status,
            0);
}

// A SAORecordList without a SAORecord is invalid: with no sounding scaled sndscale writes
// nothing (an existing output file is left as it was) and fails.
TEST_F(Sndscale, SaoxmlWithNoSoundingScaledIsAnError) {
  std::filesystem::create_directories(dir / "empty");
  std::ofstream(dir / "junk.snd") << "not a sounding";
  const auto out = dir / "kept.xml";
  std::ofstream(out) << "kept";
  for (const auto& input : {dir / "empty", dir / "junk.snd"}) {
    const auto r = run_program(prog, {"--format", "saoxml", "-o", out.string(), input.string()});
    EXPECT_EQ(r.status, 1) << input;
    EXPECT_NE(r.err.find("no sounding scaled: SAOXML needs at least one SAORecord"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(read_file(out), "kept");
    EXPECT_TRUE(run_program(prog, {"--format", "saoxml", input.string()}).out.empty());
  }
  // CSV and JSON have a valid empty form.
  const auto csv = run_program(prog, {(dir / "empty").string()});
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(lines(csv.out).size(), 1u);
}

TEST_F(Sndscale, PassedOverFilesAreListedAndCounted) {
  std::ofstream(dir / "days" / "truth.json") << "{}";
  auto p_mode = sounding(1711000000, false);
  p_mode[2] = 'P';
  write(dir / "days" / "p_mode.snd", p_mode);
  const auto r = run_program(prog, {(dir / "days").string(), (dir / "missing.snd").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(lines(r.out).size(), 4u);
  EXPECT_NE(r.err.find("truth.json: SCT unreadable"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("p_mode.snd: mode 'P' is not scalable"), std::string::npos);
  EXPECT_NE(r.err.find("missing.snd: cannot open"), std::string::npos);
  EXPECT_NE(r.err.find("3 scaled, 3 passed over"), std::string::npos);
}

TEST_F(Sndscale, ThreadsAndFileListsGiveTheSameOutput) {
  const auto one = run_program(prog, {"-j", "1", (dir / "days").string()});
  const auto four = run_program(prog, {"-j4", (dir / "days").string()});
  ASSERT_EQ(one.status, 0);
  EXPECT_EQ(one.out, four.out);
  std::ofstream(dir / "list.txt") << (dir / "days" / "c_early.snd").string() << "\n\n"
                                  << (dir / "days" / "b_late.snd").string() << "\n";
  const auto listed = run_program(prog, {"--files-from", (dir / "list.txt").string()});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(lines(listed.out).size(), 3u);
}

TEST_F(Sndscale, BadArgumentsAndInformation) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--format", "xml", "x"},
                                             {"-j", "0", "x"},
                                             {"-j"},
                                             {"--station", "WK,Name,95,0", "x"},
                                             {"--station", "WK", "x"},
                                             {"--o-sign", "up", "x"},
                                             {"--bogus", "x"},
                                             {}}) {
    const auto r = run_program(prog, args);
    EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(r.err.find("sndscale: "), std::string::npos);
  }
  const auto help = run_program(prog, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("transmission curve"), std::string::npos);
  EXPECT_NE(help.out.find("6371 km"), std::string::npos);
  const auto version = run_program(prog, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "sndscale " SND_SUITE_VERSION "\n");
}

}  // namespace
