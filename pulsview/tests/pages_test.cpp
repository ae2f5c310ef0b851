// End-to-end tests of start-up and the header pages: the directory question and picker, the
// header checks and their warnings, the gains-ratio scan and the five pages at their positions.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "fixture.h"
#include "session.h"

namespace pvtest {
namespace {

// Keys that accept the directory question and pick the first file.
const std::string kOpen = "Enter Enter ";

// Runs the file through all five pages and back to page 0, dumping each.
std::vector<Screen> pages(Session& s, const Sounding& snd) {
  snd.write(s.data_path("a.snd"));
  std::string keys = kOpen;
  for (int p = 0; p <= 5; ++p) keys += s.dump("p" + std::to_string(p)) + " x ";
  EXPECT_EQ(s.run(keys), 3) << s.errors();
  std::vector<Screen> out;
  for (int p = 0; p <= 5; ++p) out.push_back(s.screen("p" + std::to_string(p)));
  return out;
}

struct Cell {
  int page, row, col;
  std::string text;
};

// Compares a cell run of the length of the expected text in characters.
std::string cells_of(const Screen& s, int row, int col, const std::string& like) {
  int n = 0;
  for (unsigned char ch : like)
    if ((ch & 0xC0) != 0x80) ++n;
  return s.page(row, col, n);
}

void expect_at(const std::vector<Screen>& shown, const std::vector<Cell>& cells) {
  for (const Cell& c : cells)
    EXPECT_EQ(cells_of(shown[c.page], c.row, c.col, c.text), c.text)
        << "page " << c.page << " at (" << c.row << ", " << c.col << ")";
}

TEST(HeaderPages, RichHeaderValuesStandAtTheirPositions) {
  Sounding snd;
  snd::Sct& h = snd.sct;
  h.hptx_status = 0x06;
  h.synth_status = 0x02;
  h.scenarios[0].hptx_index = 0;
  h.scenarios[0].cal_index = 0;
  h.scenarios[0].n_adcs = 8;
  h.adc_offsets = {-3, 4, 5, -6, 7, 8, 9, 10};
  h.pulses_per_set = 4;
  h.delta_freq = {0, 500, 0, 1000, 0, 0, 0, 0};
  h.freq_table = {1000000, 2000000, 3500000, 4000000, 5000000, 6000000, 0, 0, 0, 0};
  h.antennas[0].mux = 0;
  snd.add_set(25000, 3);
  Session s;
  const auto shown = pages(s, snd);
  expect_at(shown, {
                       {0, 2, 12, "Sat Jan  1 12:00:00 2000"},
                       {0, 4, 9, "I"},
                       {0, 4, 27, "AB"},
                       {0, 4, 45, "S 33° 52' 7\"  E 151° 12' 30\""},
                       {0, 6, 16, "Test sounding"},
                       {0, 8, 16, "12:00:00"},
                       {0, 8, 41, "12:01:35"},
                       {0, 8, 62, "95 seconds"},
                       {0, 10, 28, "1 "},
                       {0, 13, 23, "   CRAM1.crm  Rev   1"},
                       {0, 17, 23, "    SITE.cfg  Rev   5"},
                       {1, 2, 25, "0x06"},
                       {1, 2, 45, "ON "},
                       {1, 2, 65, "Antenna"},
                       {1, 4, 25, "0x02    Remote"},
                       {2, 5, 12, "12.5"},
                       {2, 9, 1, " 1 :   -3   2 :    4   3 :    5   4 :   -6  "},
                       {2, 10, 1, " 5 :    7   6 :    8   7 :    9   8 :   10  "},
                       {2, 14, 1, " Scenario 1"},
                       {2, 16, 26, "None"},
                       {2, 16, 49, "None"},
                       {2, 20, 26, "2560"},
                       {2, 20, 49, "0010"},
                       {2, 22, 1, " Scenario 2"},
                       {3, 6, 1, " 2 :    500 Hz  4 :  1,000 Hz "},
                       {3, 6, 6, "   500"},
                       {3, 6, 21, " 1,000"},
                       {3, 22, 6, "1,000,000 "},
                       {3, 22, 25, "2,000,000 "},
                       {3, 22, 44, "3,500,000 "},
                       {3, 22, 63, "4,000,000 "},
                       {3, 23, 1, " 4 : 5,000,000 Hz   5 : 6,000,000 Hz"},
                   });
  // An empty antenna table shows the column heads only.
  EXPECT_EQ(shown[4].page(14, 1, 56), " Ant  Rx  Mux        X      Y      Z     Orientation    ");
  EXPECT_EQ(shown[4].page(16, 1, 40), std::string(40, ' '));
  // Five ordinary keys bring page 0 back.
  EXPECT_EQ(shown[5].rows, shown[0].rows);
}

TEST(HeaderPages, PlainHeaderValues) {
  Sounding snd;
  snd::Sct& h = snd.sct;
  h.scenarios[0].hptx_index = 3;
  h.scenarios[0].cal_index = 12;
  h.scenarios[0].n_adcs = 0;
  h.freq_table = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (int k = 0; k < 8; ++k)
    h.antennas[k] = {static_cast<int16_t>(k % 2), 1, 1.5f, -2.0f, 0.0f, 45.0f};
  Session s;
  const auto shown = pages(s, snd);
  expect_at(shown, {
                       {0, 10, 28, "0 "},
                       {1, 2, 25, "0x00"},
                       {1, 2, 45, "OFF"},
                       {1, 2, 65, "Dummy Load"},
                       {1, 4, 25, "0x00    Local"},
                       {2, 16, 26, "0003"},
                       {2, 16, 49, "0012"},
                       {3, 24, 1, " 8 : 9         Hz   9 : 10        Hz"},
                       {4, 16, 1, "  0   0    1         1.5   -2.0    0.0      45.0°"},
                       {4, 23, 1, "  7   1    1         1.5   -2.0    0.0      45.0°"},
                   });
  // No ADCs: no offsets.
  EXPECT_EQ(shown[2].page(9, 1, 40), std::string(40, ' '));
  // Eight antennas fill the table without a terminator.
  EXPECT_EQ(shown[4].page(24, 1, 10), std::string(10, ' '));
}

TEST(HeaderPages, GainsRatioScanUsesAllButTheLastEcho) {
  struct Case {
    std::string schedule;
    bool scanned;
  };
  for (const Case& c : {Case{"GAINRAT1", true}, Case{"gainrat1", false}, Case{"GAINRA", false}}) {
    Sounding snd;
    snd.sct.schedule_name = c.schedule;
    auto& ps = snd.add_set(25000, 3);
    // Pulse 0: X0 Y0 X1 Y1 at words 1..4; the last record is left out of the scan.
    ps.echoes[0] = {1, 10, 5, 3, -6, 0, 0, 0, 0};
    ps.echoes[1] = {2, -10, -5, -3, 6, 0, 0, 0, 0};
    ps.echoes[2] = {3, 1000, 1, 1000, 1, 0, 0, 0, 0};
    Session s;
    const auto shown = pages(s, snd);
    if (c.scanned) {
      EXPECT_EQ(shown[0].page(19, 2, 29), "Gains Ratio1 Result: 2.000000");
      EXPECT_EQ(shown[0].page(20, 2, 29), "Gains Ratio2 Result: 0.500000");
    } else {
      EXPECT_EQ(shown[0].page(19, 1, 30), std::string(30, ' ')) << c.schedule;
    }
  }
}

TEST(HeaderPages, GainsRatioOfEmptyPulseSetIsMinusOne) {
  Sounding snd;
  snd.sct.schedule_name = "GAINRAT2";
  snd.sct.scenarios[0].n_adcs = 8;
  snd.add_set(25000, 0);
  Session s;
  const auto shown = pages(s, snd);
  for (int r = 19; r <= 22; ++r) EXPECT_EQ(shown[0].page(r, 23, 9), "-1.000000") << r;
}

TEST(Startup, DirectoryQuestionAndPicker) {
  Session s;
  // Esc at the directory question ends the program normally.
  EXPECT_EQ(s.run("Esc"), 0);
  // An empty directory: the picker has nothing and the question comes back.
  EXPECT_EQ(s.run("Enter " + s.dump("again") + " Esc"), 0);
  EXPECT_TRUE(s.screen("again").row(2).find(" Data directory ? > ./") != std::string::npos)
      << s.screen("again").row(2);

  Sounding snd;
  snd.add_set(25000, 1);
  snd.write(s.data_path("b.snd"));
  // A typed directory gets one "/" appended, an answer ending in "/" none; the default comes
  // from DATADIR.
  for (const std::string& dir : {s.data(), s.data() + "/"}) {
    ASSERT_EQ(s.run("Enter Enter " + s.dump("title"), {{"DATADIR", dir}}), 3);
    EXPECT_TRUE(s.screen("title").row(4).find(" " + s.data() + "/b.snd ") != std::string::npos)
        << s.screen("title").row(4);
  }
}

// pulsview FILE opens the file without a question; pulsview DIR answers the directory
// question with DIR once. Either is the directory question's default afterwards.
TEST(Startup, FileOrDirectoryArgument) {
  Session s;
  Sounding snd;
  snd.add_set(25000, 1);
  std::filesystem::create_directories(s.path("other"));
  snd.write(s.path("other/b.snd"));
  ASSERT_EQ(s.run(s.dump("page") + " Esc " + s.dump("dir") + " Esc", {}, {s.path("other/b.snd")}),
            0);
  EXPECT_TRUE(s.screen("page").row(4).find(" " + s.path("other") + "/b.snd ") != std::string::npos)
      << s.screen("page").row(4);
  EXPECT_EQ(s.screen("page").page(2, 2, 9), "Created :");
  // The offered answer is the folder with its "/" (which a long scratch path pushes past the
  // window's edge).
  const std::string offered = " Data directory ? > " + s.path("other") + "/";
  const std::size_t shown = std::min<std::size_t>(offered.size(), 78);
  EXPECT_TRUE(s.screen("dir").row(2).find(offered.substr(0, shown)) != std::string::npos)
      << s.screen("dir").row(2);

  // The directory: its picker first; Esc there asks for the directory, offering it.
  ASSERT_EQ(s.run("Right " + s.dump("picker") + " Esc " + s.dump("dir") + " Enter Enter " +
                      s.dump("page"),
                  {}, {s.path("other")}),
            3);
  EXPECT_TRUE(s.screen("picker").contains("b.snd")) << s.screen("picker").row(6);
  EXPECT_TRUE(s.screen("dir").row(2).find(offered.substr(0, shown)) != std::string::npos);
  EXPECT_EQ(s.screen("page").page(2, 2, 9), "Created :");
}

TEST(Startup, TextmodeSetsTheScreenArea) {
  struct Case {
    std::string textmode;
    int bottom;  // last row of the browse window
  };
  for (const Case& c : {Case{"1 1 25 80", 25}, Case{"junk", 50}, Case{"", 50}}) {
    Session s;
    Sounding snd;
    snd.write(s.data_path("a.snd"));
    EXPECT_EQ(s.run(kOpen + s.dump("p"), {{"TEXTMODE", c.textmode}}), 3);
    const Screen p = s.screen("p");
    EXPECT_EQ(p.at(c.bottom, 1, 1), "└") << c.textmode;
    EXPECT_EQ(p.at(c.bottom, 80, 1), "┘") << c.textmode;
  }
}

// The header pages of a file need the rows of its scenarios and tables: every page stands
// unscrolled with its last row in place where the area holds them; one row fewer, the file is
// passed over with the size the screen area must have, as no value may overwrite a label.
TEST(Startup, ScreenAreaMustHoldTheHeaderPages) {
  // Everything at its largest on the 50-row screen: page 2 needs 12 + 8 x 4 rows.
  Sounding rich;
  snd::Sct& h = rich.sct;
  h.schedule_name = "GAINRAT1";
  h.scenarios[0].n_adcs = 8;
  for (int k = 0; k < 4; ++k) {
    h.scenarios[k].start_addr = static_cast<uint16_t>(0x1000 * (k + 1));
    h.scenarios[k].end_addr = static_cast<uint16_t>(0x1000 * (k + 1) + 0x200);
  }
  h.n_receivers = 4;
  for (auto& a : h.antennas) a.mux = 1;
  h.freq_table = {1000000, 2000000, 3000000, 4000000, 5000000,
                  6000000, 7000000, 8000000, 9000000, 10000000};
  rich.add_set(25000, 3);
  Session s;
  rich.write(s.data_path("a.snd"));
  std::string keys = kOpen;
  for (int p = 0; p < 5; ++p) keys += s.dump("p" + std::to_string(p)) + " x ";
  ASSERT_EQ(s.run(keys), 3) << s.errors();
  EXPECT_EQ(s.screen("p0").page(2, 2, 9), "Created :");
  EXPECT_EQ(s.screen("p0").page(22, 2, 20), "Gains Ratio4 Result:");
  EXPECT_EQ(s.screen("p1").page(2, 2, 21), "High Power Tx status ");
  EXPECT_EQ(s.screen("p2").page(2, 2, 13), "SKY/TSG(CRAM)");
  EXPECT_EQ(s.screen("p2").page(38, 1, 10), " Scenario ");
  EXPECT_EQ(s.screen("p2").page(44, 1, 29), "    Length :       Bytes 0512");
  EXPECT_EQ(s.screen("p3").page(2, 2, 15), "Pulses per set ");
  EXPECT_EQ(s.screen("p3").page(24, 1, 5), " 8 : ");
  EXPECT_EQ(s.screen("p4").page(2, 2, 20), "Number of receivers ");
  EXPECT_EQ(s.screen("p4").page(25, 1, 4), "  7 ");

  // One scenario, two receivers and four antennas: page 4 needs 14 + 2 + 4 rows, all of
  // window 2 in a 25-row area; a fifth antenna needs one more.
  for (const int antennas : {4, 5}) {
    SCOPED_TRACE(antennas);
    Sounding snd;
    snd.sct.scenarios[1] = {};
    for (int k = 0; k < 8; ++k) snd.sct.antennas[k].mux = k < antennas ? 1 : 0;
    snd.add_set(25000, 1);
    snd.write(s.data_path("a.snd"));
    std::string fit_keys = kOpen;
    for (int p = 0; p < 5; ++p) fit_keys += s.dump("q" + std::to_string(p)) + " x ";
    ASSERT_EQ(s.run(fit_keys, {{"TEXTMODE", "1 1 25 80"}}), 3);
    if (antennas == 4) {
      EXPECT_EQ(s.screen("q2").page(14, 1, 10), " Scenario ");
      EXPECT_EQ(s.screen("q4").page(2, 2, 20), "Number of receivers ");
      EXPECT_EQ(s.screen("q4").page(19, 1, 4), "  3 ");
      continue;
    }
    const Screen small = s.screen("q0");
    EXPECT_TRUE(small.contains("WARNING - the screen area has 80 x 25;")) << small.row(12);
    EXPECT_TRUE(small.contains("the header pages of this file need at least 80 x 26:"));
    EXPECT_TRUE(small.contains("make it one row taller (or TEXTMODE larger)."));
    EXPECT_TRUE(s.screen("q1").row(2).find("Data directory ?") != std::string::npos);
  }
}

TEST(Warnings, HeaderOfUnexpectedSize) {
  Sounding snd;
  snd.sct.length = 600;
  Session s;
  snd.write(s.data_path("a.snd"));
  EXPECT_EQ(s.run(kOpen + s.dump("w") + " Esc"), 0);
  const Screen w = s.screen("w");
  EXPECT_TRUE(w.contains("The SCT read from the file is an unexpected size")) << w.row(5);
  EXPECT_TRUE(w.contains("Expected 666  Read 600"));
  EXPECT_TRUE(w.contains("pulsview may read some, but not all, of the data values"));
  EXPECT_TRUE(w.contains("Hit <ESC> to exit or any other key to continue"));
  // Any other key goes on to the pages.
  EXPECT_EQ(s.run(kOpen + "x " + s.dump("p")), 3);
  EXPECT_EQ(s.screen("p").page(2, 2, 9), "Created :");
}

TEST(Warnings, CountDiffersFromHeader) {
  Sounding snd;
  snd.sct.pct_count = 5;
  snd.add_set(25000, 1);
  snd.add_set(26000, 1);
  Session s;
  snd.write(s.data_path("a.snd"));
  EXPECT_EQ(s.run(kOpen + s.dump("w") + " Esc " + s.dump("back")), 3);
  const Screen w = s.screen("w");
  EXPECT_TRUE(w.contains("WARNING - File contains unexpected number of PCT headers."));
  EXPECT_TRUE(w.contains("Expected 5, Found 2."));
  EXPECT_TRUE(w.contains("Press a key to continue or ESC to abandon file read."));
  // Esc abandons the file: the directory question again.
  EXPECT_TRUE(s.screen("back").row(2).find("Data directory ?") != std::string::npos);
  // Another key goes on.
  EXPECT_EQ(s.run(kOpen + "x " + s.dump("p")), 3);
  EXPECT_EQ(s.screen("p").page(10, 28, 2), "2 ");
}

TEST(Warnings, RecordLongerThanTheFile) {
  Sounding snd;
  snd.add_set(25000, 1);
  snd.add_set(26000, 1);
  auto bytes = snd.bytes();
  // The second record's length word claims 40 bytes more than the file holds.
  const size_t second = 666 + 22 + 18;
  const uint16_t len = static_cast<uint16_t>(22 + 18 + 40);
  bytes[second] = static_cast<uint8_t>(len & 0xFF);
  bytes[second + 1] = static_cast<uint8_t>(len >> 8);
  Session s;
  write_bytes(s.data_path("a.snd"), bytes);
  EXPECT_EQ(s.run(kOpen + s.dump("w") + " x " + s.dump("p")), 3);
  const Screen w = s.screen("w");
  EXPECT_TRUE(w.contains("WARNING - File Size Error")) << w.row(12);
  EXPECT_TRUE(w.contains("Probable File Corruption"));
  EXPECT_TRUE(w.contains(" Size error of 40 bytes"));
  EXPECT_TRUE(w.contains("PCT count stopped at last valid PCT"));
  EXPECT_TRUE(w.contains("Press a Key"));
  EXPECT_EQ(s.screen("p").page(10, 28, 2), "1 ");
}

TEST(Counting, ProgressDotEveryHundredRecords) {
  struct Case {
    int sets;
    std::string line;
  };
  for (const Case& c : {Case{0, "Reading  ./a.snd  ...."}, Case{250, "Reading  ./a.snd  ....."}}) {
    Sounding snd;
    for (int k = 0; k < c.sets; ++k) snd.add_set(25000, 0);
    // A count warning holds the reading line on show.
    snd.sct.pct_count = static_cast<uint16_t>(c.sets + 1);
    Session s;
    snd.write(s.data_path("a.snd"));
    EXPECT_EQ(s.run(kOpen + s.dump("w")), 3);
    EXPECT_EQ(s.screen("w").page(1, 1, 30), c.line + std::string(30 - c.line.size(), ' '));
  }
}

}  // namespace
}  // namespace pvtest
