// snddump: the report's problems on damaged files, the recognition of non-soundings, the echo CSV
// (checked against a worked arrival-position figure, with its time and quality columns) and the
// program's files, standard input, exit statuses and bounded report memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "csv.h"
#include "dump.h"
#include "echo_physics.h"
#include "sounding_fixture.h"
#include "support/run.h"
#include "support/scratch.h"

namespace {

using snd::test::Image;
using snd::test::make_sct;
using testsupport::ScratchDir;

std::string slurp(std::FILE* f) {
  std::string s;
  std::rewind(f);
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

struct Dumped {
  std::string out, err;
  int problems = 0;
  bool sounding = true;
};

// The report or the echo CSV of an image read from memory, as snddump opens it.
Dumped dump(const std::vector<uint8_t>& bytes, bool echoes) {
  snd::SoundingReader reader;
  const snd::OpenStatus opened = reader.open(std::span<const uint8_t>(bytes), snd::SctCheck::None);
  snd::test::File out(std::tmpfile()), err(std::tmpfile());
  Dumped d;
  d.sounding = !snddump::not_a_sounding(reader, opened);
  d.problems = echoes ? snddump::write_echoes(reader, out.get(), err.get(), "x")
                      : snddump::write_report(reader, out.get());
  d.out = slurp(out.get());
  d.err = slurp(err.get());
  return d;
}

std::vector<std::string> split(const std::string& row) {
  std::vector<std::string> cols;
  std::stringstream ss(row);
  for (std::string c; std::getline(ss, c, ',');) cols.push_back(c);
  return cols;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

void append_echo(std::vector<uint8_t>& bytes, const std::vector<int16_t>& echo) {
  for (int16_t v : echo) {
    bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
  }
}

snd::Pct raw_pct(uint16_t length, uint16_t index, uint16_t n_echoes) {
  snd::Pct p;
  p.length = length;
  p.index = index;
  p.n_echoes = n_echoes;
  return p;
}

std::string write(const ScratchDir& dir, const std::string& name, const std::vector<uint8_t>& b) {
  std::ofstream(dir / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return (dir / name).string();
}

testsupport::RunResult run_snddump(const std::vector<std::string>& args) {
  return testsupport::run_program(testsupport::bin_path("snddump"), args);
}

// The columns after file and time_utc.
constexpr int kPset = 2, kFreq = 3, kMeanNoise = 5, kRangeBin = 6, kRangeKm = 7, kColourPhase = 8,
              kEastPhase = 10, kEastBaseline = 11, kNorthPhase = 12, kNorthBaseline = 13,
              kKPhase = 14, kEastKm = 15, kNorthKm = 16, kDoppler = 17, kQuality = 18,
              kColumns = 19;

TEST(SnddumpReport, WellFormedFile) {
  auto sct = make_sct(2, 4, 2);
  sct.freq_table[0] = 2000000;
  sct.freq_table[1] = 3000000;
  auto d = dump(Image(sct).pulse_set(3).pulse_set(0, 60000).bytes(), false);
  EXPECT_TRUE(d.sounding);
  EXPECT_EQ(d.problems, 0) << d.out;
  EXPECT_NE(d.out.find("Mode :"), std::string::npos);
  EXPECT_NE(d.out.find("Words per echo (W)                           9"), std::string::npos);
  EXPECT_NE(d.out.find("2000000 3000000"), std::string::npos);
  // offset, length, index, frequency, tik, echoes of each pulse set
  EXPECT_NE(d.out.find("      0        666     76      0     5000000        1000      3"),
            std::string::npos)
      << d.out;
  EXPECT_NE(d.out.find("      1        742     22      1     6000000        1001      0"),
            std::string::npos);
  EXPECT_NE(d.out.find("Problems\n  none found"), std::string::npos);
}

TEST(SnddumpReport, DamagedFilesReportTheirProblems) {
  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>()> build;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {"SCT length 665",
       [] {
         auto s = make_sct();
         s.length = 665;
         return Image(s).pulse_set(3).bytes();
       },
       "SCT length word is 665"},
      {"pct_count disagrees", [] { return Image(make_sct(2, 4, 5)).pulse_set(3).bytes(); },
       "pct_count is 5 but the chain holds 1 pulse sets"},
      {"last record longer than the file",
       [] { return Image(make_sct()).pulse_set(3).pct(raw_pct(200, 1, 10), 14).bytes(); },
       "record of 200 bytes runs 150 bytes past the end"},
      {"zero word followed by junk",
       [] { return Image(make_sct()).pulse_set(1).word(0).fill(9, 0xEE).bytes(); },
       "a zero length word at offset 706 ends the chain; 9 bytes after it are not read"},
      {"cut in the middle of the echoes",
       [] { return Image(make_sct()).pulse_set(3).pulse_set(3).cut(666 + 76 + 30).bytes(); },
       "size error of 46 bytes"},
      {"length of 32768 or more",
       [] { return Image(make_sct()).pct(raw_pct(40000, 0, 0), 100).bytes(); },
       "length word 40000 at offset 666 is 32768 or more"},
      {"PCT cut short", [] { return Image(make_sct()).pulse_set(0).word(30).fill(4, 0).bytes(); },
       "pulse set 1 at offset 688: PCT cut short (6 of 22 bytes)"},
      {"length disagrees with echoes",
       [] { return Image(make_sct()).pct(raw_pct(40, 0, 3), 9).bytes(); },
       "pulse set 0: length 40, but 22 + 3 echoes x 18 bytes is 76"},
      {"index out of place",
       [] { return Image(make_sct()).pulse_set(0).pct(raw_pct(22, 7, 0), 0).bytes(); },
       "pulse set 1: index 7"},
      {"W wraps", [] { return Image(make_sct(255, 257)).bytes(); }, "wraps to 0 in 16 bits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = dump(c.build(), false);
    EXPECT_TRUE(d.sounding);
    EXPECT_GE(d.problems, 1);
    EXPECT_NE(d.out.find(c.problem), std::string::npos) << d.out.substr(d.out.find("\nChain"));
  }
  {  // A file that shrank since it was opened: the missing word is a problem, not a read of a
     // value that is not there.
    ScratchDir dir("snddump_shrunk");
    auto bytes = Image(make_sct()).pulse_set(3).fill(10, 0).bytes();
    const std::string path = write(dir, "SHRUNK.SND", bytes);
    snd::SoundingReader reader;
    ASSERT_EQ(reader.open(path, snd::SctCheck::None), snd::OpenStatus::Ok);
    std::filesystem::resize_file(path, bytes.size() - 10);
    reader.rewind();
    snd::test::File out(std::tmpfile());
    EXPECT_GE(snddump::write_report(reader, out.get()), 1);
    EXPECT_NE(slurp(out.get()).find("the length word at offset 742 cannot be read"),
              std::string::npos);
  }
  // A file that ends right after the SCT is a sounding with no pulse sets and no problem.
  auto d = dump(Image(make_sct()).bytes(), false);
  EXPECT_EQ(d.problems, 0);
  EXPECT_NE(d.out.find("Pulse sets (chain from offset 666)           0"), std::string::npos);
}

TEST(SnddumpReport, RecognisesNonSoundings) {
  std::vector<uint8_t> text(1000, 'a');
  std::vector<uint8_t> small(100, 0);
  auto bad_length = [] {
    auto s = make_sct();
    s.length = 1234;
    return Image(s).bytes();
  }();
  for (const auto& bytes : {text, small, bad_length}) EXPECT_FALSE(dump(bytes, false).sounding);
  // A header of the wrong length with a plausible first pulse set is taken.
  auto odd = make_sct();
  odd.length = 1234;
  EXPECT_TRUE(dump(Image(odd).pulse_set(2).bytes(), false).sounding);
}

TEST(SnddumpEchoes, CsvMatchesWorkedPosition) {
  // 10 MHz, 300 km (range bin 2000), general site: east phase W(P4 - P5) = 0.1 rad with the
  // -30.05 m baseline gives east_km = 47713451.59 / (1e7 x -30.05) x 300 x 0.1, about -4.763.
  auto sct = make_sct(4, 4);  // W = 17
  sct.site_code = "GE";
  Image img(sct);
  snd::Pct p = raw_pct(22 + 34, 0, 1);
  p.base_freq = 100000;
  p.mean_noise = 0;  // echoes are listed whatever the noise level
  std::vector<int16_t> echo(17, 0);
  echo[0] = 2000;
  echo[9] = static_cast<int16_t>(std::lround(20000 * std::cos(0.1)));
  echo[10] = static_cast<int16_t>(std::lround(20000 * std::sin(0.1)));
  echo[11] = 20000;
  auto bytes = img.pct(p, 0).bytes();
  append_echo(bytes, echo);
  auto d = dump(bytes, true);
  EXPECT_EQ(d.problems, 0) << d.err;
  const auto rows = lines(d.out);
  ASSERT_EQ(rows.size(), 2u) << d.out;
  EXPECT_EQ(rows[0],
            "file,time_utc,pset,freq_hz,tik,mean_noise,range_bin,range_km,colour_phase_rad,"
            "echo_colour,east_phase_rad,east_baseline_m,north_phase_rad,north_baseline_m,"
            "k_phase_rad,east_km,north_km,doppler_mps,quality");
  const auto cols = split(rows[1]);
  ASSERT_EQ(cols.size(), std::size_t{kColumns}) << rows[1];
  EXPECT_EQ(cols[0], "x");
  EXPECT_EQ(cols[1], "1970-01-01T00:00:00Z");  // first_pulse 0
  EXPECT_EQ(cols[kPset], "0");
  EXPECT_EQ(cols[kFreq], "10000000");
  EXPECT_EQ(cols[kMeanNoise], "0");
  EXPECT_EQ(cols[kRangeBin], "2000");
  EXPECT_EQ(cols[kRangeKm], "300");
  EXPECT_NEAR(std::stod(cols[kEastPhase]), 0.1, 1e-4);
  EXPECT_EQ(cols[kEastBaseline], "-30.05");  // the shortest form that reads back
  EXPECT_EQ(cols[kNorthBaseline], "30.1");
  // The integer samples carry the phase to about 5e-5 rad, hence the tolerance; the exact
  // relation holds for the phase actually measured.
  const double phase = std::stod(cols[kEastPhase]);
  EXPECT_NEAR(std::stod(cols[kEastKm]), -4.763, 3e-3);
  EXPECT_EQ(std::stod(cols[kEastKm]), 47713451.59 / (1e7 * -30.05) * 300 * phase);
  EXPECT_EQ(cols[kNorthKm], "0");
  EXPECT_EQ(cols[kQuality], "ok");  // 4.8 km off the vertical at 300 km
}

TEST(SnddumpEchoes, FloatsReadBackAndNamesStayOneField) {
  // Every float of a row of random echoes reads back to the double the physics gives.
  auto sct = make_sct(4, 4);
  sct.site_code = "GE";
  Image img(sct);
  snd::Pct p = raw_pct(22 + 34 * 40, 0, 40);
  p.base_freq = 54321;
  auto bytes = img.pct(p, 0).bytes();
  uint32_t x = 7;
  std::vector<std::vector<int16_t>> echoes;
  for (int e = 0; e < 40; ++e) {
    std::vector<int16_t> echo(17);
    for (auto& v : echo) v = static_cast<int16_t>((x = x * 1103515245u + 12345u) >> 16);
    append_echo(bytes, echo);
    echoes.push_back(echo);
  }
  auto d = dump(bytes, true);
  ASSERT_EQ(d.problems, 0) << d.err;
  const snd::PhaseCodes codes = snd::phase_codes(sct);
  const auto rows = lines(d.out);
  ASSERT_EQ(rows.size(), echoes.size() + 1);
  for (std::size_t e = 0; e < echoes.size(); ++e) {
    const auto& echo = echoes[e];
    const std::string& row = rows[e + 1];
    const auto cols = split(row);
    ASSERT_EQ(cols.size(), std::size_t{kColumns}) << row;
    const double freq = 5432100.0;
    const uint16_t bin = static_cast<uint16_t>(echo[0]);
    const double range = bin * snd::kKmPerBin;  // what the physics is given
    const auto east = snd::east_phase(codes, echo), north = snd::north_phase(codes, echo);
    const auto pos = snd::echo_position(codes, range, freq, echo);
    const double expected[] = {bin * 15 / 100.0, snd::colour_phase(codes, echo), east.phase,
                               north.phase,      snd::k_phase(codes, echo),      pos.east_km,
                               pos.north_km};
    const int column[] = {kRangeKm, kColourPhase, kEastPhase, kNorthPhase,
                          kKPhase,  kEastKm,      kNorthKm};
    for (int k = 0; k < 7; ++k) {
      EXPECT_EQ(std::stod(cols[column[k]]), expected[k]) << row;
      EXPECT_LE(cols[column[k]].size(), 24u) << row;
    }
    EXPECT_EQ(cols[kDoppler],
              std::to_string(snd::echo_doppler(codes, sct.scenarios[1].tx_rate, freq, echo)));
    EXPECT_EQ(cols[kQuality], snddump::position_quality(pos.east_km, pos.north_km, range));
  }
}

TEST(SnddumpEchoes, ManyPulseSetsInOrder) {
  // Enough pulse sets for several batches formatted by several threads, the last one cut: every
  // row comes in file order with its own pulse set's fields and physics, the problem after them.
  auto sct = make_sct(4, 4);  // W = 17
  sct.site_code = "GE";
  Image img(sct);
  constexpr int kSets = 2500;
  std::size_t rows_expected = 0;
  for (int k = 0; k < kSets; ++k) {
    img.pulse_set(static_cast<uint16_t>(k % 13), 20000 + k);
    if (k + 1 < kSets) rows_expected += k % 13;
  }
  auto bytes = img.bytes();
  bytes.resize(bytes.size() - 10);
  auto d = dump(bytes, true);
  EXPECT_EQ(d.problems, 1);
  EXPECT_EQ(d.err, "snddump: x: echo data of pulse set 2499 cannot be read; input ends\n");
  const snd::PhaseCodes codes = snd::phase_codes(sct);
  std::istringstream in(d.out);
  std::string row;
  std::getline(in, row);
  std::size_t rows = 0;
  for (int k = 0; k + 1 < kSets; ++k) {
    for (int e = 0; e < k % 13; ++e, ++rows) {
      ASSERT_TRUE(std::getline(in, row)) << k;
      const auto cols = split(row);
      ASSERT_EQ(cols.size(), std::size_t{kColumns}) << row;
      const std::vector<std::string> head = {"x",
                                             "1970-01-01T00:00:00Z",
                                             std::to_string(k),
                                             std::to_string((20000 + k) * 100LL),
                                             std::to_string(1000 + k),
                                             "7",
                                             std::to_string(100 + e)};
      ASSERT_EQ(std::vector<std::string>(cols.begin(), cols.begin() + 7), head) << row;
      std::vector<int16_t> echo(17);
      echo[0] = static_cast<int16_t>(100 + e);
      for (int j = 1; j < 17; ++j) echo[j] = static_cast<int16_t>(e * 10 + j);
      const auto q = snd::echo_quantities(codes, sct.scenarios[1].tx_rate,
                                          (100 + e) * snd::kKmPerBin, (20000 + k) * 100.0, echo);
      ASSERT_EQ(std::stod(cols[kEastKm]), q.position.east_km) << row;
      ASSERT_EQ(cols[kDoppler], std::to_string(q.doppler)) << row;
    }
  }
  EXPECT_EQ(rows, rows_expected);
  EXPECT_FALSE(std::getline(in, row)) << row;
}

TEST(SnddumpEchoes, CsvTextFields) {
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"plain/95123001.SND", "plain/95123001.SND"},
      {"a,b.snd", "\"a,b.snd\""},
      {"say \"hi\".snd", "\"say \"\"hi\"\".snd\""},
      {"two\nlines", "\"two\nlines\""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(snddump::csv_field(c.text), c.field) << c.text;
}

TEST(SnddumpEchoes, StopsWhereDataEnds) {
  auto bytes =
      Image(make_sct()).pulse_set(2).pulse_set(0).pulse_set(3).cut(666 + 58 + 22 + 40).bytes();
  auto d = dump(bytes, true);
  EXPECT_EQ(d.problems, 1);
  EXPECT_NE(d.err.find("echo data of pulse set 2 cannot be read"), std::string::npos) << d.err;
  // Header and the two echoes of pulse set 0; the empty pulse set 1 adds nothing and the cut
  // pulse set 2 shows none of its records.
  EXPECT_EQ(std::count(d.out.begin(), d.out.end(), '\n'), 3);
}

// Pulses per set x ADCs + 1 wraps to 0: records of no words, whatever echo counts are claimed.
TEST(SnddumpEchoes, NoRowsWhenEchoRecordsHoldNoWords) {
  snd::Sct sct = make_sct(65535, 1);
  ASSERT_EQ(snd::words_per_echo(sct), 0);
  auto d = dump(Image(sct).pulse_set(65535).pulse_set(65535).bytes(), true);
  EXPECT_EQ(d.problems, 1);
  EXPECT_NE(d.err.find("words per echo (W) is 0"), std::string::npos) << d.err;
  EXPECT_EQ(std::count(d.out.begin(), d.out.end(), '\n'), 1);  // the header row alone
}

TEST(SnddumpEchoes, RangeTimeAndQualityColumns) {
  // range_km is range_bin x 15 / 100 in its shortest form; time_utc the first pulse in ISO 8601.
  auto sct = make_sct(2, 4);    // W = 9
  sct.first_pulse = 799459200;  // 1995-05-03 00:00:00 UTC
  Image img(sct);
  const uint16_t bins[] = {3114, 1, 7, 0, 65535};
  snd::Pct p = raw_pct(static_cast<uint16_t>(22 + 18 * std::size(bins)), 0, std::size(bins));
  auto bytes = img.pct(p, 0).bytes();
  for (uint16_t bin : bins) {
    std::vector<int16_t> echo(9, 0);
    echo[0] = static_cast<int16_t>(bin);
    append_echo(bytes, echo);
  }
  const auto rows = lines(dump(bytes, true).out);
  ASSERT_EQ(rows.size(), 1 + std::size(bins));
  const char* const printed[] = {"467.1", "0.15", "1.05", "0", "9830.25"};
  for (std::size_t k = 0; k < std::size(bins); ++k) {
    const auto cols = split(rows[k + 1]);
    ASSERT_EQ(cols.size(), std::size_t{kColumns});
    EXPECT_EQ(cols[1], "1995-05-03T00:00:00Z");
    EXPECT_EQ(cols[kRangeKm], printed[k]) << bins[k];
  }

  const struct {
    double east, north, range;
    const char* quality;
  } cases[] = {
      {0, 0, 100, "ok"},
      {40, 50, 100, "ok"},
      {60, 60, 100, "off_vertical"},
      {60, 80, 100, "off_vertical"},  // exactly horizontal, a cosine of 1: still possible
      {80, 80, 100, "impossible"},
      {1, 0, 0, "impossible"},
      {0, 0, 0, "ok"},
      {NAN, 0, 100, "impossible"},
      {INFINITY, 0, 100, "impossible"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(snddump::position_quality(c.east, c.north, c.range), c.quality)
        << c.east << " " << c.north << " " << c.range;
}

// The viewer keeps its pulse-set count in 16 bits: of a chain of 65,537 records it reads one.
TEST(SnddumpEchoes, CountsPulseSetsAsTheViewerDoes) {
  Image img(make_sct());
  img.pulse_set(2);
  for (int k = 0; k < 65535; ++k) img.pulse_set(0);
  img.pulse_set(3);
  const auto d = dump(img.bytes(), true);
  EXPECT_EQ(d.problems, 0) << d.err;
  EXPECT_EQ(lines(d.out).size(), 3u);  // the header and pulse set 0's two echoes
  const auto report = dump(img.bytes(), false).out;
  EXPECT_NE(report.find("Pulse sets (chain from offset 666)           65537"), std::string::npos);
  EXPECT_NE(report.find("Pulse sets the viewer keeps (16-bit count)   1"), std::string::npos);
}

// ---- the program itself

TEST(SnddumpProgram, ExitStatuses) {
  ScratchDir dir("snddump_prog");
  const std::string good = write(dir, "GOOD.DAT", Image(make_sct()).pulse_set(3).bytes());
  const std::string txt = write(dir, "NOTES.TXT", std::vector<uint8_t>(800, 'x'));

  auto r = run_snddump({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Usage: snddump"), std::string::npos);
  r = run_snddump({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(snddump::kVersion) + "\n");
  r = run_snddump({good});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("none found"), std::string::npos);
  r = run_snddump({"--echoes", good});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4);
  r = run_snddump({txt});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
  EXPECT_NE(r.err.find("not a sounding"), std::string::npos);
  r = run_snddump({(dir / "MISSING.DAT").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot open: No such file or directory"), std::string::npos) << r.err;
  r = run_snddump({dir.path().string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("is a directory"), std::string::npos) << r.err;
  {  // output that cannot be written is a failure, not a complete dump
    std::unique_ptr<std::FILE, decltype(&std::fclose)> full(std::fopen("/dev/full", "w"),
                                                            &std::fclose);
    ASSERT_TRUE(full);
    snd::test::File err(std::tmpfile());
    for (std::vector<std::string> args :
         {std::vector<std::string>{good}, std::vector<std::string>{"--echoes", good}})
      EXPECT_EQ(snddump::run(args, stdin, full.get(), err.get()), 1);
    EXPECT_NE(slurp(err.get()).find("cannot write the output"), std::string::npos);
  }
  EXPECT_EQ(run_snddump({"--bogus"}).status, 2);
  EXPECT_EQ(run_snddump({}).status, 2);
  // "--" ends the options: a file may begin with a dash.
  const std::string dashed = write(dir, "-odd.snd", Image(make_sct()).pulse_set(1).bytes());
  testsupport::RunOptions in_dir;
  in_dir.cwd = dir.path();
  r = testsupport::run_program(testsupport::bin_path("snddump"), {"--", "-odd.snd"}, in_dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("File -odd.snd"), std::string::npos);
}

TEST(SnddumpProgram, SeveralFilesInOneRun) {
  ScratchDir dir("snddump_several");
  const std::string a = write(dir, "A.SND", Image(make_sct()).pulse_set(2).bytes());
  const std::string b = write(dir, "B.SND", Image(make_sct()).pulse_set(1).pulse_set(3).bytes());
  const std::string txt = write(dir, "NOTES.TXT", std::vector<uint8_t>(800, 'x'));

  auto r = run_snddump({"--echoes", a, b});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto rows = lines(r.out);
  ASSERT_EQ(rows.size(), 1u + 2 + 4);  // one header row, then each file's echoes in turn
  EXPECT_EQ(rows[0].substr(0, 14), "file,time_utc,");
  for (std::size_t k = 1; k < rows.size(); ++k)
    EXPECT_EQ(split(rows[k])[0], k <= 2 ? a : b) << rows[k];

  r = run_snddump({a, b});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("File " + a), std::string::npos);
  EXPECT_NE(r.out.find("\n\nFile " + b), std::string::npos);
  EXPECT_EQ(r.out.find("File " + b), r.out.rfind("File "));

  // A file that fails does not stop the others; the status is the worst of them.
  r = run_snddump({"--echoes", (dir / "MISSING").string(), a, txt, b});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(lines(r.out).size(), 7u);
  EXPECT_EQ(lines(r.err).size(), 2u) << r.err;
  r = run_snddump({a, (dir / "MISSING").string()});
  EXPECT_EQ(r.status, 1);
}

TEST(SnddumpProgram, StandardInputAndPipes) {
  ScratchDir dir("snddump_stdin");
  const auto bytes = Image(make_sct()).pulse_set(2).pulse_set(3).bytes();
  const std::string path = write(dir, "A.SND", bytes);
  auto in_process = [](const std::vector<std::string>& args, std::FILE* in) {
    snd::test::File out(std::tmpfile()), err(std::tmpfile());
    const int status = snddump::run(args, in, out.get(), err.get());
    return testsupport::RunResult{status, false, slurp(out.get()), slurp(err.get())};
  };
  // "-" gives what the file gives, under the name "-".
  const auto from_file = in_process({"--echoes", path}, stdin);
  snd::test::File in(std::fopen(path.c_str(), "rb"));
  const auto from_stdin = in_process({"--echoes", "-"}, in.get());
  EXPECT_EQ(from_stdin.status, 0) << from_stdin.err;
  auto file_rows = lines(from_file.out), stdin_rows = lines(from_stdin.out);
  ASSERT_EQ(stdin_rows.size(), 6u);
  for (std::size_t k = 1; k < file_rows.size(); ++k) {
    ASSERT_EQ(stdin_rows[k].substr(0, 2), "-,");
    EXPECT_EQ(stdin_rows[k].substr(1), file_rows[k].substr(path.size()));
  }
  // An endless stream stops at the limit with a clear error.
  snd::test::File zeros(std::fopen("/dev/zero", "rb"));
  const auto endless = in_process({"-"}, zeros.get());
  EXPECT_EQ(endless.status, 1);
  EXPECT_NE(endless.err.find("more than the 268435456 bytes read from a stream"), std::string::npos)
      << endless.err;
  // A named pipe is read whole like standard input, not refused as not a regular file.
  const auto fifo = dir / "PIPE.SND";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::jthread writer([&] {
    std::ofstream(fifo, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  });
  const auto piped = run_snddump({"--echoes", fifo.string()});
  // Should snddump have left without opening the pipe, the writer is released, not left waiting.
  const int release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  writer.join();
  if (release >= 0) ::close(release);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(lines(piped.out).size(), 6u);
}

TEST(SnddumpProgram, OddFileNamesAreQuotedAsCsv) {
  ScratchDir dir("snddump_names");
  const std::string name = (dir / "two\nlines, \"quoted\".SND").string();
  write(dir, "two\nlines, \"quoted\".SND", Image(make_sct()).pulse_set(1).bytes());
  const auto r = run_snddump({"--echoes", name});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string quoted = "\"";
  for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  quoted += "\",";
  const std::size_t row = r.out.find('\n') + 1;
  EXPECT_EQ(r.out.substr(row, quoted.size()), quoted) << r.out;
}

// The report of a file with a problem in every pulse set keeps them all, in order, after the
// counts (they wait in a temporary file beyond the first few thousand).
TEST(SnddumpProgram, ReportOfManyProblems) {
  ScratchDir dir("snddump_problems");
  Image img(make_sct());
  constexpr int kSets = 20000;
  for (int k = 0; k < kSets; ++k) img.pct(raw_pct(22, static_cast<uint16_t>(k + 1), 0), 0);
  const auto r = run_snddump({write(dir, "BAD.SND", img.bytes())});
  EXPECT_EQ(r.status, 0);
  const auto all = lines(r.out);
  const auto problems = std::find(all.begin(), all.end(), "Problems");
  ASSERT_NE(problems, all.end());
  ASSERT_EQ(all.end() - problems - 1, kSets);
  for (int k = 0; k < kSets; ++k)
    ASSERT_EQ(problems[k + 1],
              "  pulse set " + std::to_string(k) + ": index " + std::to_string(k + 1));
}

// The sample generator's output, damaged files included, never crashes snddump; in the typical
// I-mode sounding 334 of 3156 echoes arrive from farther off than their range.
TEST(SnddumpProgram, SampleGeneratorOutput) {
  ScratchDir dir("snddump_synth");
  ASSERT_EQ(
      testsupport::run_program(testsupport::bin_path("sndsynth"), {dir.path().string()}).status, 0);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    SCOPED_TRACE(e.path().string());
    ++files;
    for (bool echoes : {false, true}) {
      auto args = echoes ? std::vector<std::string>{"--echoes", e.path().string()}
                         : std::vector<std::string>{e.path().string()};
      const auto r = run_snddump(args);
      EXPECT_TRUE(r.status == 0 || r.status == 2) << r.status << " " << r.err;
    }
  }
  EXPECT_GT(files, 0);
  const auto r = run_snddump({"--echoes", (dir / "95123000.SND").string()});
  ASSERT_EQ(r.status, 0);
  const auto rows = lines(r.out);
  ASSERT_EQ(rows.size(), 3157u);
  EXPECT_EQ(
      std::count_if(rows.begin() + 1, rows.end(),
                    [](const std::string& row) { return split(row)[kQuality] == "impossible"; }),
      334);
}

}  // namespace
