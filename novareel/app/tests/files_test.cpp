// The file list and the current file: picking, stepping and jumping with their wrap rules, an
// empty directory, long names, the skip list and its editor, and the loader's message for
// every damaged sample.
#include <cstdio>
#include <fstream>
#include <string>

#include "session.h"
#include "sounding_fixture.h"

namespace nr::testing {
namespace {

using Files = Session;

// Twelve soundings F01.DAT to F12.DAT (listed in that order).
void write_twelve(const Session& s) {
  for (int i = 1; i <= 12; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.DAT", i);
    s.write_data(name, sounding(1, 1));
  }
}

std::string reading(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "Reading F%02d.DAT", i);
  return name;
}

TEST_F(Files, StepsAndJumpsWrapAtTheEnds) {
  write_twelve(*this);
  struct Case {
    std::string keys;  // after the first file is on the screen
    int shown;
  } cases[] = {
      {"Down", 2},
      {"Up", 12},            // before the first: the last
      {"Up Down", 1},        // after the last: the first
      {"Right", 11},         // the jump step is 10
      {"Right Right", 1},    // 21 is past the end: the first, not the overshoot
      {"Left", 12},          // 1 - 10 is below 1: the last
      {"Right Left", 1},     //
      {"Del Del Right", 9},  // a jump step of 8
      {"Del Del Right Right", 1},
      {"Ins Ins Left", 12},  // a jump step of 12
  };
  for (const Case& c : cases) {
    const Outcome r = run("Enter Enter " + c.keys + text("after") + "Esc y");
    EXPECT_EQ(r.status, 2) << c.keys << r.err;
    EXPECT_EQ(message("after").substr(0, 15), reading(c.shown)) << c.keys;
  }
}

TEST_F(Files, PickingAFileAndComingBackToTheList) {
  write_twelve(*this);
  // The list window with a mouse is 72 columns: 5 columns of names 13 apart.
  const Outcome r =
      run("Enter Right Right Down Enter" + text("picked") + "F8 Enter" + text("list") + "Esc Esc");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(message("picked"), reading(8));
  EXPECT_EQ(row("list", 7).substr(0, 4 + 13 * 4 + 7).find("F01.DAT"), 4u) << row("list", 7);
  EXPECT_NE(row("list", 8).find("F06.DAT"), std::string::npos);
}

TEST_F(Files, ListMovesOfTheSharedPicker) {
  write_twelve(*this);
  // Five columns of names, twelve files.
  struct Case {
    std::string keys;
    int picked;
  } cases[] = {
      {"Right Right Right Right Right Right Right Right Down", 5},  // 9 + 5 = 14: 14 mod 5 + 1
      {"End Down", 3},                                              // 12 + 5 = 17: 17 mod 5 + 1
      {"Right Up", 9},                                              // 2 - 5 + 12
      {"Up", 8},                                                    // 1 - 5 + 12
      {"PgDn", 1},                                                  // one page holds all twelve
      {"PgUp", 12},  // before the first page: the last entry
      {"Left", 12},
      {"End Right", 1},
      {"Home", 1},
      {"a wait(200)", 1},  // an unknown key sounds a tone and changes nothing
  };
  for (const Case& c : cases) {
    const Outcome r = run("Enter " + c.keys + " Enter" + text("picked") + "Esc y");
    EXPECT_EQ(r.status, 2) << c.keys << r.err;
    EXPECT_EQ(message("picked"), reading(c.picked)) << c.keys;
  }
  // A new list starts at its first entry again, whatever was chosen before.
  const Outcome r = run("Enter End Enter F8 Enter Enter" + text("again") + "Esc y");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(message("again"), reading(1));
}

TEST_F(Files, AnEmptyDirectoryLeadsBackToThePrompt) {
  fs::create_directories(data_ / "sub");  // directories are not listed
  for (const char* leave : {"Enter", "Esc"}) {
    const Outcome r = run(std::string("Enter") + text("empty") + leave + text("prompt") + "Esc");
    EXPECT_EQ(r.status, 2) << leave << r.err;
    EXPECT_EQ(row("empty", 7).find("sub"), std::string::npos);
    EXPECT_NE(rows("prompt").at(6).find(" Data directory ? > "), std::string::npos) << leave;
  }
}

TEST_F(Files, LongNamesShowShortenedAndOpenInFull) {
  // Shortened in the middle, the end kept; two names alike at the start stay apart.
  write_data("station_19950503_0000.SND", sounding());
  write_data("station_19950503_0010.SND", sounding());
  const Outcome r = run("Enter" + text("list") + "Enter" + text("drawn") + "Esc y");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(row("list", 7).find("sta~0000.SND "), std::string::npos) << row("list", 7);
  EXPECT_NE(row("list", 7).find("sta~0010.SND "), std::string::npos) << row("list", 7);
  EXPECT_EQ(message("drawn").rfind("Reading station_19950503_00", 0), 0u) << message("drawn");
}

// A directory that is not there is said so and asked for again.
TEST_F(Files, NoSuchDirectory) {
  const Outcome r = run("\"/nonexistent/snd\" Enter" + text("again") + "Esc");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(message("again"), "No such directory: /nonexistent/snd");
  EXPECT_NE(rows("again").at(6).find(" Data directory ? > "), std::string::npos);
}

// The list holds at most 32,767 entries and says so when the directory has more.
TEST_F(Files, TheListsCapIsSaid) {
  for (int i = 0; i < 32767 + 3; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.DAT", i);
    std::ofstream(data_ / name);
  }
  const Outcome r = run("Enter" + text("list") + "Esc Esc");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(message("list"), "The list holds the first 32,767 of the directory's 32,770 files.");
}

// novareel DIR lists DIR without the question; novareel FILE draws it at once and steps on
// through its directory; F8 then offers that directory.
TEST_F(Files, DirectoryOrFileArgument) {
  write_twelve(*this);
  const Outcome dir = run("Right Enter" + text("picked") + "Esc y", {}, {data_.string()});
  EXPECT_EQ(dir.status, 2) << dir.err;
  EXPECT_EQ(message("picked"), reading(2));
  const Outcome file = run(text("drawn") + "Down" + text("next") + "F8" + text("question") + "Esc",
                           {"DATADIR=/somewhere/else/"}, {(data_ / "F05.DAT").string()});
  EXPECT_EQ(file.status, 2) << file.err;
  EXPECT_EQ(message("drawn"), reading(5));
  EXPECT_EQ(message("next"), reading(6));
  EXPECT_NE(rows("question").at(6).find(" Data directory ? > " + data_.string() + "/"),
            std::string::npos)
      << rows("question").at(6);
}

TEST_F(Files, SkipListMatchesTheLastThreeCharacters) {
  // Listed in this order: DATA.IR, SOUND.IRG, XY.Z.
  write_data("DATA.IR", sounding());
  write_data("SOUND.IRG", sounding());
  write_data("XY.Z", std::vector<uint8_t>(700, 0));
  const std::string path = data_.string() + "/";
  // Entry 4 becomes ".IR", then entry 5 "Y.Z".
  const Outcome r = run("Enter Enter" + text("ir") + "Down" + text("irg") + "Down" + text("xyz") +
                        "F4 Enter Enter Enter Enter Bksp Bksp Bksp \".IR\" Enter Esc Down" +
                        text("ir2") + "F4 Enter Enter Enter Enter Enter Bksp Bksp Bksp " +
                        " \"Y.Z\" Enter Esc Down Down" + text("xyz2") + "Esc y");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(message("ir"), "Reading DATA.IR");
  EXPECT_EQ(message("irg"), "Skipping " + path + "SOUND.IRG");
  EXPECT_EQ(message("xyz"), "Unexpected Length of SCT! (Not datafile?)|Skipping File");
  EXPECT_EQ(message("ir2"), "Skipping " + path + "DATA.IR");
  EXPECT_EQ(message("xyz2"), "Unexpected Length of SCT! (Not datafile?)|Skipping File");
}

TEST_F(Files, SkipListEditor) {
  write_data("A.DAT", sounding());
  write_data("B.IRG", sounding());
  // Row 9 + i of the screen's main window (window rows from 5) holds entry i at column 30.
  auto entry = [&](const std::string& dump, int i) { return row(dump, 4 + 9 + i).substr(29, 3); };
  const Outcome r =
      run("Enter Enter F4" + text("editor") + "Bksp Bksp Bksp \"ab\" Enter wait(300)" +
          text("short") + "Bksp Bksp Bksp \"irg\" Enter" + text("lower") +
          "Enter Enter Enter Enter Enter Enter Enter Enter Enter Bksp Bksp Bksp \"DAT\" Enter" +
          text("wrapped") + "\"Q\" Esc" + text("cancelled") + "F4" + text("reopened") + "Esc Down" +
          text("skipped") + "Esc y");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(row("editor", 5).substr(9), "File Extension Skip List");
  EXPECT_EQ(row("editor", 7).substr(9), "Type in 3 letter extension and hit <CR>.");
  EXPECT_EQ(row("editor", 8).substr(9), "Hit <ESC> when list complete.");
  EXPECT_EQ(row("editor", 9).substr(9), "(Maximum 10 entries)");
  EXPECT_EQ(row("editor", 11).substr(9), "List of Extensions to be skipped:");
  const char* start[] = {"IRG", "PRG", "BPG", "ILG", "XXX", "XXX", "XXX", "XXX", "XXX", "XXX"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(entry("editor", i), start[i]) << i;
  EXPECT_EQ(entry("short", 0), "IRG");    // two characters: refused
  EXPECT_EQ(entry("lower", 0), "irg");    // case kept as typed
  EXPECT_EQ(entry("wrapped", 0), "DAT");  // the tenth answer went back to the first entry
  EXPECT_EQ(entry("wrapped", 1), "PRG");
  EXPECT_EQ(entry("reopened", 0), "DAT");
  EXPECT_EQ(entry("reopened", 1), "PRG");  // Esc keeps the entry being edited
  EXPECT_EQ(message("cancelled"), "Skipping " + data_.string() + "/A.DAT");
  EXPECT_EQ(message("skipped"), "Reading B.IRG");  // irg was replaced by DAT
}

TEST_F(Files, LoaderMessagesOnTheDamagedSamples) {
  write_samples();
  const std::string path = data_.string() + "/";
  struct Case {
    int entry;  // in the sorted list
    std::string message;
  } cases[] = {
      {1, "Skipping " + path + "95123000.IRG"},
      {2, "Reading 95123000.SND....."},
      {12, "Unexpected Length of SCT! (Not datafile?)|Skipping File"},
      {13, "WARNING: Possible file corruption - Incorrect number of PCTs"},
      {14, "Reading 95123020.SND"},  // its echoes are all there; only the chain walk is off
      {15, "Reading 95123021.SND"},
      {16,
       "File Read Error (Data). Probable file corruption.|Terminating input for current "
       "file."},
      {17, "Reading 95123023.SND."},
      {18, "Unable to read SCT " + path + "OPERLOG.TXT|Skipping File"},
  };
  std::string keys = "Enter Enter";
  int at = 1;
  for (const Case& c : cases) {
    for (; at < c.entry; ++at) keys += " Down";
    keys += text("entry" + std::to_string(c.entry)) + shot("entry" + std::to_string(c.entry));
  }
  const Outcome r = run(keys + "Esc y");
  EXPECT_EQ(r.status, 2) << r.err;
  for (const Case& c : cases) {
    const std::string name = "entry" + std::to_string(c.entry);
    std::string shown = message(name);
    if (c.message.starts_with("Reading")) shown = shown.substr(0, c.message.size());
    EXPECT_EQ(shown, c.message) << c.entry;
    const uint32_t colour = c.message.starts_with("Skipping")                            ? kYellow
                            : c.message.starts_with("Reading")                           ? kGrey
                            : c.message.starts_with("Unexpected") || c.message[0] == 'W' ? kLightRed
                                                                                         : kRed;
    EXPECT_GT(message_pixels(name, colour), 50) << c.entry;
  }
}

}  // namespace
}  // namespace nr::testing
