// End-to-end tests of the two reports: byte-for-byte against expected files, the file-name
// question, Esc during the full report, the printer name and a name that cannot be opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "session.h"
#include "support/scratch.h"

namespace pvtest {
namespace {

const std::string kOpen = "Enter Enter ";

// PV_UPDATE_EXPECTED=1 rewrites the expected files from this run (to be checked by hand).
void update_expected(const std::string& name, const std::string& text) {
  if (!std::getenv("PV_UPDATE_EXPECTED")) return;
  std::ofstream(std::string(PV_EXPECTED_DIR) + "/" + name, std::ios::binary) << text;
}

std::string expected(const std::string& name) {
  return testsupport::read_file(std::string(PV_EXPECTED_DIR) + "/" + name);
}

Sounding report_sounding() {
  Sounding snd;
  snd.sct.hptx_status = 0x04;
  snd.sct.synth_status = 0x02;
  snd.sct.scenarios[1].hptx_index = 2;
  snd.sct.scenarios[1].cal_index = 9;
  snd.sct.adc_offsets = {1, -2, 3, -4, 0, 0, 0, 0};
  snd.sct.delta_freq = {0, 500, 0, 0, 0, 0, 0, 0};
  snd.sct.freq_table = {2500000, 3000000, 3500000, 4000000, 4500000, 0, 0, 0, 0, 0};
  snd.sct.multiplexing[0] = {1, 2, 0, 0};
  snd.sct.multiplexing[1] = {3, 4, 0, 0};
  snd.sct.array_orientation = 12.5f;
  snd.sct.analog_delay = 40;
  snd.add_set(25000, 12);
  auto& second = snd.add_set(31000, 2);
  second.echoes[0] = {300, 1, 1, -1, -1, -1, -1, 1, 1};
  return snd;
}

// Writes the report of the file with the given F key; the name question is answered with
// name_keys (Enter accepts the default "./priogram.txt").
std::string report(Session& s, const Sounding& snd, const std::string& fkey,
                   const std::string& name_keys, const std::string& file) {
  snd.write(s.data_path("r.snd"));
  EXPECT_EQ(s.run(kOpen + fkey + " " + name_keys), 3) << s.errors();
  return s.read("data/" + file);
}

TEST(Reports, FullAndFtrMatchExpectedFiles) {
  struct Case {
    std::string fkey, expected;
  };
  for (const Case& c : {Case{"F2", "full.txt"}, Case{"F3", "ftr.txt"}}) {
    Session s;
    const std::string got = report(s, report_sounding(), c.fkey, "Enter", "priogram.txt");
    update_expected(c.expected, got);
    EXPECT_EQ(got, expected(c.expected)) << c.fkey;
  }
}

TEST(Reports, EmptyFileWritesTheHeaderOnly) {
  Session s1, s2;
  const std::string full = report(s1, Sounding(), "F2", "Enter", "priogram.txt");
  EXPECT_TRUE(full.ends_with("  1   1    2         0.0   10.0    0.0       0.0\xF8\n"));
  const std::string ftr = report(s2, Sounding(), "F3", "Enter", "priogram.txt");
  EXPECT_TRUE(
      ftr.ends_with("\xF8\n\n\n Pulse    Frequency      TIK     Range\n"
                    "  Set     (100s Hz)               Bin\n\n"));
}

// The title bar's text row.
std::string bar(const Screen& sc) {
  std::string r = sc.at(2, 2, 78);
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

std::string with_commas(size_t n) {
  std::string d = std::to_string(n), out;
  for (size_t i = 0; i < d.size(); ++i) {
    if (i > 0 && (d.size() - i) % 3 == 0) out += ',';
    out += d[i];
  }
  return out;
}

TEST(Reports, FileNameQuestion) {
  Session s;
  Sounding snd = report_sounding();
  snd.write(s.data_path("r.snd"));
  // The question offers the data directory and "priogram.txt".
  EXPECT_EQ(s.run(kOpen + "F3 " + s.dump("q")), 3);
  EXPECT_EQ(s.screen("q").at(2, 2, 29), " File to save> ./priogram.txt");
  // A typed name replaces the default; Esc writes nothing and brings the key bar back.
  EXPECT_EQ(s.run(kOpen + "F3 \"other.txt\" Enter F2 Esc " + s.dump("after")), 3);
  EXPECT_FALSE(s.read("data/other.txt").empty());
  EXPECT_FALSE(std::filesystem::exists(s.data_path("priogram.txt")));
  EXPECT_TRUE(s.screen("after").row(2).find("<F1> Pulses") != std::string::npos);
}

TEST(Reports, TheTitleBarSaysWhetherTheReportWasWritten) {
  struct Case {
    std::string keys, line;
  };
  const Case cases[] = {
      {"F2 \"/no/such/dir/x.txt\" Enter",
       " Report not written (No such file or directory): /no/such/dir/x.txt"},
      {"F3 \"PRN\" Enter", " Report not written (no printer): PRN"},
      {"F2 \"/dev/full\" Enter", " Report not written (No space left on device): /dev/full"},
      {"F3 \"/dev/full\" Enter", " Report not written (No space left on device): /dev/full"},
      {"F3 Enter", " Report of " + with_commas(expected("ftr.txt").size()) +
                       " bytes written to ./priogram.txt"},
      {"F2 Enter", " Report of " + with_commas(expected("full.txt").size()) +
                       " bytes written to ./priogram.txt"},
  };
  for (const Case& c : cases) {
    Session s;
    report_sounding().write(s.data_path("r.snd"));
    // The full report looks at the keyboard: the wait lets it end before the screen is taken.
    EXPECT_EQ(
        s.run(kOpen + "x " + c.keys + " wait(1000) " + s.dump("line") + " x " + s.dump("next"),
              {{"LPT1", ""}}),
        3);
    const Screen line = s.screen("line");
    EXPECT_EQ(bar(line), c.line) << c.keys;
    // The page stays as it was (the second page), and the next key goes on as ever.
    EXPECT_TRUE(line.contains("Tx antenna switch frequency")) << c.keys;
    EXPECT_TRUE(s.screen("next").row(2).find("<F1> Pulses") != std::string::npos) << c.keys;
    EXPECT_FALSE(s.screen("next").contains("Tx antenna switch frequency")) << c.keys;
  }
}

// Sets the echo count of the PCT of pulse set k in the file bytes.
void claim_echoes(std::vector<uint8_t>& bytes, const Sounding& snd, size_t k, uint16_t n) {
  size_t at = 666;
  for (size_t i = 0; i < k; ++i) at += 22 + snd.sets[i].echoes.size() * 2 * snd.words();
  bytes[at + 20] = static_cast<uint8_t>(n & 0xFF);
  bytes[at + 21] = static_cast<uint8_t>(n >> 8);
}

TEST(Reports, StopAtTheFirstRecordNotHeldWhole) {
  struct Case {
    const char* name;
    size_t pset;
    uint16_t claimed;
  };
  const Case cases[] = {
      {"last pulse set claims one echo more", 1, 3},
      {"first pulse set claims 65535 echoes", 0, 0xFFFF},
  };
  for (const Case& c : cases) {
    for (const std::string& fkey : {std::string("F2"), std::string("F3")}) {
      const std::string intact = expected(fkey == "F2" ? "full.txt" : "ftr.txt");
      const Sounding snd = report_sounding();
      std::vector<uint8_t> bytes = snd.bytes();
      claim_echoes(bytes, snd, c.pset, c.claimed);
      Session s;
      write_bytes(s.data_path("r.snd"), bytes);
      EXPECT_EQ(s.run(kOpen + fkey + " Enter wait(1000) " + s.dump("line")), 3);
      const std::string got = s.read("data/priogram.txt");
      EXPECT_EQ(bar(s.screen("line")), " Report of " + with_commas(got.size()) +
                                           " bytes (file ends in pulse set " +
                                           std::to_string(c.pset) + ") written to ./priogram.txt")
          << c.name << " " << fkey;
      // The report holds what the file holds: no more than the intact file's report and a
      // little (the echo records read from the following records' bytes).
      EXPECT_LT(got.size(), intact.size() + 2 * bytes.size()) << c.name << " " << fkey;
      if (c.pset == 1) {
        // Both echoes that are there, and nothing after them.
        std::string want = intact;
        if (fkey == "F2") want.replace(want.rfind("Echoes :2"), 9, "Echoes :3");
        EXPECT_EQ(got, want) << c.name << " " << fkey;
      }
    }
  }
}

TEST(Reports, EscStopsTheFullReport) {
  Session s;
  const std::string got = report(s, report_sounding(), "F2", "Enter Esc", "priogram.txt");
  const std::string whole = expected("full.txt");
  ASSERT_FALSE(got.empty());
  EXPECT_LT(got.size(), whole.size());
  EXPECT_EQ(whole.compare(0, got.size(), got), 0);
}

TEST(Reports, PrinterNameWritesToThePrinterPort) {
  Session s;
  Sounding snd = report_sounding();
  snd.write(s.data_path("r.snd"));
  const std::string port = s.path("lpt1.out");
  EXPECT_EQ(s.run(kOpen + "F3 \"lpt1\" Enter", {{"LPT1", port}}), 3);
  EXPECT_EQ(s.read("lpt1.out"), expected("ftr.txt"));
  EXPECT_FALSE(std::filesystem::exists(s.data_path("lpt1")));
}

}  // namespace
}  // namespace pvtest
