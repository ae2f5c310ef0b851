// snddump: the report's problems on damaged files, the recognition of non-soundings, the echo CSV
// (checked against a worked arrival-position figure) and the program's exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "csv.h"
#include "dump.h"
#include "echo_physics.h"
#include "sounding_fixture.h"

namespace {

using snd::test::Image;
using snd::test::make_sct;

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

Dumped dump(const std::vector<uint8_t>& bytes, bool echoes) {
  std::vector<uint8_t> keep;
  auto f = snd::test::open_image(bytes, false, keep);
  snd::test::File out(std::tmpfile()), err(std::tmpfile());
  Dumped d;
  d.sounding = !snddump::not_a_sounding(f.get(), static_cast<long>(bytes.size()));
  d.problems = echoes ? snddump::write_echoes(f.get(), out.get(), err.get(), "x")
                      : snddump::write_report(f.get(), static_cast<long>(bytes.size()), out.get());
  d.out = slurp(out.get());
  d.err = slurp(err.get());
  return d;
}

snd::Pct raw_pct(uint16_t length, uint16_t index, uint16_t n_echoes) {
  snd::Pct p;
  p.length = length;
  p.index = index;
  p.n_echoes = n_echoes;
  return p;
}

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
  {  // A size larger than the file (it shrank since it was measured): the missing word is a
     // problem, not a read of a value that is not there.
    auto bytes = Image(make_sct()).pulse_set(3).bytes();
    std::vector<uint8_t> keep;
    auto f = snd::test::open_image(bytes, false, keep);
    snd::test::File out(std::tmpfile());
    EXPECT_GE(snddump::write_report(f.get(), static_cast<long>(bytes.size()) + 10, out.get()), 1);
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
  for (const auto& bytes : {text, small, bad_length}) {
    std::vector<uint8_t> keep;
    auto f = snd::test::open_image(bytes, false, keep);
    EXPECT_TRUE(snddump::not_a_sounding(f.get(), static_cast<long>(bytes.size())));
  }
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
  for (int16_t v : echo) {
    bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
  }
  auto d = dump(bytes, true);
  EXPECT_EQ(d.problems, 0) << d.err;
  std::istringstream in(d.out);
  std::string header, row;
  std::getline(in, header);
  std::getline(in, row);
  EXPECT_EQ(header,
            "file,pset,freq_hz,tik,mean_noise,range_bin,range_km,colour_phase_rad,echo_colour,"
            "east_phase_rad,east_baseline_m,north_phase_rad,north_baseline_m,k_phase_rad,"
            "east_km,north_km,doppler_mps");
  std::vector<std::string> cols;
  std::stringstream ss(row);
  for (std::string c; std::getline(ss, c, ',');) cols.push_back(c);
  ASSERT_EQ(cols.size(), 17u) << row;
  EXPECT_EQ(cols[0], "x");
  EXPECT_EQ(cols[1], "0");
  EXPECT_EQ(cols[2], "10000000");
  EXPECT_EQ(cols[4], "0");
  EXPECT_EQ(cols[5], "2000");
  EXPECT_EQ(cols[6], "300");
  EXPECT_NEAR(std::stod(cols[9]), 0.1, 1e-4);
  EXPECT_EQ(cols[10], "-30.05");  // the shortest form that reads back
  EXPECT_EQ(cols[12], "30.1");
  // The integer samples carry the phase to about 5e-5 rad, hence the tolerance; the exact
  // relation holds for the phase actually measured.
  const double phase = std::stod(cols[9]);
  EXPECT_NEAR(std::stod(cols[14]), -4.763, 3e-3);
  EXPECT_EQ(std::stod(cols[14]), 47713451.59 / (1e7 * -30.05) * 300 * phase);
  EXPECT_EQ(cols[15], "0");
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
    for (int16_t v : echo) {
      bytes.push_back(static_cast<uint8_t>(v & 0xFF));
      bytes.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
    }
    echoes.push_back(echo);
  }
  auto d = dump(bytes, true);
  ASSERT_EQ(d.problems, 0) << d.err;
  const snd::PhaseCodes codes = snd::phase_codes(sct);
  std::istringstream in(d.out);
  std::string row;
  std::getline(in, row);
  for (const auto& echo : echoes) {
    ASSERT_TRUE(std::getline(in, row));
    std::vector<std::string> cols;
    std::stringstream ss(row);
    for (std::string c; std::getline(ss, c, ',');) cols.push_back(c);
    ASSERT_EQ(cols.size(), 17u) << row;
    const double freq = 5432100.0;
    const double range = static_cast<uint16_t>(echo[0]) * 0.15;
    const auto east = snd::east_phase(codes, echo), north = snd::north_phase(codes, echo);
    const auto pos = snd::echo_position(codes, range, freq, echo);
    const double expected[] = {range,       snd::colour_phase(codes, echo), east.phase,
                               north.phase, snd::k_phase(codes, echo),      pos.east_km,
                               pos.north_km};
    const int column[] = {6, 7, 9, 11, 13, 14, 15};
    for (int k = 0; k < 7; ++k) {
      EXPECT_EQ(std::stod(cols[column[k]]), expected[k]) << row;
      EXPECT_LE(cols[column[k]].size(), 24u) << row;
    }
    EXPECT_EQ(cols[16],
              std::to_string(snd::echo_doppler(codes, sct.scenarios[1].tx_rate, freq, echo)));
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
      std::vector<std::string> cols;
      std::stringstream ss(row);
      for (std::string c; std::getline(ss, c, ',');) cols.push_back(c);
      ASSERT_EQ(cols.size(), 17u) << row;
      const std::vector<std::string> head = {"x",
                                             std::to_string(k),
                                             std::to_string((20000 + k) * 100LL),
                                             std::to_string(1000 + k),
                                             "7",
                                             std::to_string(100 + e)};
      ASSERT_EQ(std::vector<std::string>(cols.begin(), cols.begin() + 6), head) << row;
      std::vector<int16_t> echo(17);
      echo[0] = static_cast<int16_t>(100 + e);
      for (int j = 1; j < 17; ++j) echo[j] = static_cast<int16_t>(e * 10 + j);
      const auto ph = snd::echo_quantities(codes, sct.scenarios[1].tx_rate, (100 + e) * 0.15,
                                           (20000 + k) * 100.0, echo);
      ASSERT_EQ(std::stod(cols[14]), ph.position.east_km) << row;
      ASSERT_EQ(cols[16], std::to_string(ph.doppler)) << row;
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

// ---- the program itself

struct ProgramRun {
  int status;
  std::string out, err;
};

ProgramRun run_snddump(const std::string& args) {
  auto dir = std::filesystem::temp_directory_path();
  // Per-process names: the test cases run as separate, possibly concurrent, processes.
  const std::string id = std::to_string(::getpid());
  auto o = dir / ("snddump_test_" + id + ".out"), e = dir / ("snddump_test_" + id + ".err");
  std::string cmd =
      std::string(SND_BIN_DIR) + "/snddump " + args + " >" + o.string() + " 2>" + e.string();
  int raw = std::system(cmd.c_str());
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  ProgramRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), read(o), read(e)};
  std::filesystem::remove(o);
  std::filesystem::remove(e);
  return r;
}

TEST(SnddumpProgram, ExitStatuses) {
  auto dir =
      std::filesystem::temp_directory_path() / ("snddump_prog_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto write = [&](const char* name, const std::vector<uint8_t>& b) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return (dir / name).string();
  };
  const std::string good = write("GOOD.DAT", Image(make_sct()).pulse_set(3).bytes());
  const std::string txt = write("NOTES.TXT", std::vector<uint8_t>(800, 'x'));

  ProgramRun r = run_snddump("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Usage: snddump"), std::string::npos);
  r = run_snddump("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(snddump::kVersion) + "\n");
  r = run_snddump(good);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("none found"), std::string::npos);
  r = run_snddump("--echoes " + good);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4);
  r = run_snddump(txt);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
  EXPECT_NE(r.err.find("not a sounding"), std::string::npos);
  EXPECT_EQ(run_snddump((dir / "MISSING.DAT").string()).status, 1);
  r = run_snddump(dir.string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("is a directory"), std::string::npos) << r.err;
  {  // output that cannot be written is a failure, not a complete dump
    std::unique_ptr<std::FILE, decltype(&std::fclose)> full(std::fopen("/dev/full", "w"),
                                                            &std::fclose);
    ASSERT_TRUE(full);
    snd::test::File err(std::tmpfile());
    for (std::vector<std::string> args :
         {std::vector<std::string>{good}, std::vector<std::string>{"--echoes", good}})
      EXPECT_EQ(snddump::run(args, full.get(), err.get()), 1);
    EXPECT_NE(slurp(err.get()).find("cannot write the output"), std::string::npos);
  }
  EXPECT_EQ(run_snddump("--bogus").status, 2);
  EXPECT_EQ(run_snddump("").status, 2);
  std::filesystem::remove_all(dir);
}

// The sample generator's output, damaged files included, never crashes snddump.
TEST(SnddumpProgram, SampleGeneratorOutput) {
  const std::string synth = std::string(SND_BIN_DIR) + "/sndsynth";
  ASSERT_TRUE(std::filesystem::exists(synth)) << synth;
  auto dir =
      std::filesystem::temp_directory_path() / ("snddump_synth_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ASSERT_EQ(std::system((synth + " " + dir.string() + " >/dev/null").c_str()), 0);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(e.path().string());
    ++files;
    for (const char* opt : {"", "--echoes "}) {
      ProgramRun r = run_snddump(opt + e.path().string());
      EXPECT_TRUE(r.status == 0 || r.status == 2) << r.status << " " << r.err;
    }
  }
  EXPECT_GT(files, 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
