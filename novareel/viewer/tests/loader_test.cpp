// Tests of the sounding loader (messages and colours of every failure, pulse sets and the echo
// block, the header kept between drawings) and of the file list's moves and the skip list.
#include "loader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gfx.h"
#include "platform/screen.h"
#include "sndgio.h"
#include "sounding_fixture.h"
#include "viewer.h"

namespace {

namespace fs = std::filesystem;
using snd::test::Image;
using snd::test::make_sct;

// Text of the message window (rows 2 to 4, columns 2 to 79 of the text screen), rows joined by
// "|", trailing blanks dropped; and the colour of its first character.
std::string message_text() {
  std::string out;
  for (int r = 1; r <= 3; ++r) {
    std::string row;
    for (int c = 1; c <= 78; ++c) row += char(platform::screen().cell(r, c).ch);
    row.erase(row.find_last_not_of(' ') + 1);
    if (r > 1) out += '|';
    out += row;
  }
  while (!out.empty() && out.back() == '|') out.pop_back();
  return out;
}
int message_colour() {
  return platform::screen().cell(1, 1).fg;
}

class Loader : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::setvideomode(gfx::kDefaultMode);
    snd::wcloseall();
    snd::winspec w{1, 1, 5, 80, 15, 7, 0, ""};
    ASSERT_EQ(snd::wopen(nr::kMessageWindow, &w), nr::kMessageWindow);
    // A short name, so that paths in messages fit on one row of the message window.
    dir_ = fs::temp_directory_path() / ("nrl" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    v_.file_list.clear();
    v_.skip_list = {"IRG", "PRG", "BPG", "ILG", "XXX", "XXX", "XXX", "XXX", "XXX", "XXX"};
    nr::CurrentFile& cf = v_.current_file;
    cf = {};
    cf.data_dir = dir_.string() + "/";
  }
  void TearDown() override {
    nr::close_sounding(v_);
    fs::remove_all(dir_);
  }
  // Writes name into the directory and appends it to the file list.
  void add(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    v_.file_list.push_back(name);
  }
  // Makes entry index (1-based) current, as the file list does.
  const snd::Sct* open(int index) {
    v_.current_file.current_index = static_cast<int16_t>(index);
    v_.current_file.current_name = v_.file_list[std::size_t(index - 1)];
    nr::show_message(v_, " ", -1);
    return nr::open_sounding(v_);
  }
  // Reads every pulse set the loader offers; the echo counts of those whose block was read, and
  // -1 for one whose echoes could not be read (the drawing stops there).
  std::vector<int> read_all() {
    std::vector<int> got;
    for (uint16_t i = 0; i < nr::pulse_set_count(v_); ++i) {
      const snd::Pct* p = nr::read_pulse_set(v_);
      if (p == nullptr) break;
      if (!nr::has_echo_block(v_)) {
        got.push_back(-1);
        break;
      }
      got.push_back(p->n_echoes);
    }
    return got;
  }
  std::string path(const std::string& name) const { return dir_.string() + "/" + name; }

  fs::path dir_;
  nr::ViewerCore v_;  // the viewer whose loader and lists are tested
};

const std::string kPctError =
    "File Read Error (PCT). Probable file corruption.|Terminating input for current file.";
const std::string kDataError =
    "File Read Error (Data). Probable file corruption.|Terminating input for current file.";
// An echo block of more than 65,535 bytes is refused, whatever the file holds.
const std::string kAllocError = "Unable to allocate memory for this pulse set.|Too many echoes";

TEST_F(Loader, EveryRefusedFileHasItsMessageAndColour) {
  std::vector<uint8_t> good = Image(make_sct()).pulse_set(3).bytes();
  std::vector<uint8_t> short_len = good;
  short_len[0] = 0x99;  // 665
  short_len[1] = 0x02;
  add("SOUND.IRG", good);
  add("SHORT.DAT", Image(make_sct()).cut(600).bytes());
  add("LEN665.DAT", short_len);
  v_.file_list.push_back("MISSING.DAT");
  struct Case {
    int index;
    std::string message;
    int colour;
  } cases[] = {
      {1, "Skipping " + path("SOUND.IRG"), 14},
      {2, "Unable to read SCT " + path("SHORT.DAT") + "|Skipping File", 4},
      {3, "Unexpected Length of SCT! (Not datafile?)|Skipping File", 12},
      {4, "Unable to open " + path("MISSING.DAT") + "|Skipping File", 4},
  };
  for (const Case& c : cases) {
    for (int again = 0; again < 2; ++again) {  // a second request reports the same again
      EXPECT_EQ(open(c.index), nullptr) << c.message;
      EXPECT_EQ(message_text(), c.message);
      EXPECT_EQ(message_colour(), c.colour) << c.message;
      EXPECT_EQ(v_.current_file.loaded_index, 0) << c.message;
    }
  }
}

TEST_F(Loader, PulseSetCountAgainstTheHeader) {
  struct Case {
    uint16_t pct_count;
    bool warned;
  } cases[] = {{0, false}, {3, false}, {2, true}, {7, true}};
  int index = 0;
  for (const Case& c : cases) {
    add("F" + std::to_string(++index) + ".DAT",
        Image(make_sct(2, 4, c.pct_count)).pulse_set(1).pulse_set(2).pulse_set(3).bytes());
    ASSERT_NE(open(index), nullptr);
    EXPECT_EQ(nr::pulse_set_count(v_), 3);
    if (c.warned) {
      EXPECT_EQ(message_text(), "WARNING: Possible file corruption - Incorrect number of PCTs");
      EXPECT_EQ(message_colour(), 12);
    } else {
      EXPECT_EQ(message_text(), "Reading F" + std::to_string(index) + ".DAT");
      EXPECT_EQ(message_colour(), 7);
    }
    EXPECT_EQ(read_all(), (std::vector<int>{1, 2, 3}));
  }
}

TEST_F(Loader, HeaderIsCheckedOnceAndPulseSetsReadAgainFromTheFirst) {
  add("A.DAT", Image(make_sct()).pulse_set(2).pulse_set(4).bytes());
  add("B.DAT", Image(make_sct()).pulse_set(5).bytes());
  add("BAD.DAT", Image(make_sct()).cut(10).bytes());
  ASSERT_NE(open(1), nullptr);
  EXPECT_EQ(message_text(), "Reading A.DAT");
  EXPECT_EQ(read_all(), (std::vector<int>{2, 4}));
  ASSERT_NE(open(1), nullptr);  // a redraw: no "Reading", same pulse sets from the first
  EXPECT_EQ(message_text(), "");
  EXPECT_EQ(read_all(), (std::vector<int>{2, 4}));
  EXPECT_EQ(nr::read_pulse_set(v_), nullptr);  // no more than the counted sets

  // A failed file in between leaves A's index checked; A must not be read from the failed file.
  EXPECT_EQ(open(3), nullptr);
  EXPECT_EQ(v_.current_file.loaded_index, 1);
  const snd::Sct* sct = open(1);
  ASSERT_NE(sct, nullptr);
  EXPECT_EQ(sct->length, 666);
  EXPECT_EQ(read_all(), (std::vector<int>{2, 4}));

  ASSERT_NE(open(2), nullptr);
  EXPECT_EQ(message_text(), "Reading B.DAT");
  EXPECT_EQ(v_.current_file.loaded_index, 2);
  EXPECT_EQ(read_all(), (std::vector<int>{5}));
}

TEST_F(Loader, EchoRecordsAndTheKeptBlock) {
  // Two files of different record lengths: the block kept from the first must not be overrun.
  add("SMALL.DAT", Image(make_sct(2, 4)).pulse_set(50).pulse_set(0).pulse_set(20).bytes());
  add("WIDE.DAT", Image(make_sct(8, 4)).pulse_set(40).bytes());
  ASSERT_NE(open(1), nullptr);
  EXPECT_EQ(nr::words_per_echo(v_), 9);
  ASSERT_NE(nr::read_pulse_set(v_), nullptr);
  ASSERT_TRUE(nr::has_echo_block(v_));
  EXPECT_EQ(nr::echo_capacity(v_), 50);
  auto last = nr::echo_record(v_, 49);
  ASSERT_EQ(last.size(), 9u);
  EXPECT_EQ(last[0], 149);
  EXPECT_EQ(last[8], 498);
  EXPECT_TRUE(nr::echo_record(v_, 50).empty());

  ASSERT_NE(nr::read_pulse_set(v_), nullptr);  // no echoes: an empty block, the drawing goes on
  EXPECT_TRUE(nr::has_echo_block(v_));
  EXPECT_TRUE(nr::echo_record(v_, 0).empty());
  EXPECT_EQ(nr::echo_capacity(v_), 50);
  ASSERT_NE(nr::read_pulse_set(v_), nullptr);
  EXPECT_EQ(nr::echo_record(v_, 19)[0], 119);
  EXPECT_EQ(nr::echo_capacity(v_), 50);

  ASSERT_NE(open(2), nullptr);
  EXPECT_EQ(nr::words_per_echo(v_), 33);
  ASSERT_NE(nr::read_pulse_set(v_), nullptr);
  ASSERT_TRUE(nr::has_echo_block(v_));
  auto wide = nr::echo_record(v_, 39);
  ASSERT_EQ(wide.size(), 33u);
  EXPECT_EQ(wide[0], 139);
  EXPECT_EQ(wide[32], 422);
}

// Pulses per set x ADCs + 1 wraps W to 0: the records hold nothing, so no pulse set has echoes,
// whatever its PCT claims, and the drawing goes on through every pulse set.
TEST_F(Loader, RecordsOfNoWordsHoldNoEchoes) {
  add("W0.DAT", Image(make_sct(65535, 1)).pulse_set(65535).pulse_set(3).bytes());
  ASSERT_NE(open(1), nullptr);
  EXPECT_EQ(nr::words_per_echo(v_), 0);
  EXPECT_EQ(read_all(), (std::vector<int>{0, 0}));
  EXPECT_TRUE(nr::echo_record(v_, 0).empty());
}

TEST_F(Loader, DamagedPulseSetsStopTheDrawing) {
  const snd::Sct sct = make_sct(2, 4);
  const std::size_t set_bytes = snd::kPctSize + 2 * 9 * 10;
  snd::Pct huge;
  huge.length = 22;  // the chain goes on; the echo count claims far more than the file holds
  huge.n_echoes = 65535;
  snd::Sct wide = make_sct(65535, 2);  // W = 65535 x 2 + 1 wraps to 65535 words
  snd::Pct many;
  many.length = 22;
  many.n_echoes = 65535;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<int> sets;
    std::string message;
  } cases[] = {
      {"CUTDATA.DAT",
       Image(sct).pulse_set(10).pulse_set(10).cut(666 + set_bytes + 30).bytes(),
       {10, -1},
       kDataError},
      {"HUGE.DAT", Image(sct).pulse_set(3).pct(huge, 4).bytes(), {3, -1}, kAllocError},
      {"WIDE.DAT", Image(wide).pct(many, 0).bytes(), {-1}, kAllocError},
      // 3640 records of 9 words fill the block to its last byte pair; the file lacks them.
      {"FULLBLOCK.DAT",
       Image(sct)
           .pct(
               [] {
                 snd::Pct p;
                 p.length = 22;
                 p.n_echoes = 3640;
                 return p;
               }(),
               4)
           .bytes(),
       {-1},
       kDataError},
      {"CUTPCT.DAT",
       Image(sct).pulse_set(10).pulse_set(1).cut(666 + set_bytes + 10).bytes(),
       {10},
       kPctError},
      {"ZERO.DAT", Image(sct).word(0).bytes(), {}, "Reading ZERO.DAT."},
  };
  int index = 0;
  for (const Case& c : cases) {
    add(c.name, c.bytes);
    ASSERT_NE(open(++index), nullptr) << c.name;
    EXPECT_EQ(read_all(), c.sets) << c.name;
    const bool data_lost = !c.sets.empty() && c.sets.back() == -1;
    if (!data_lost) {
      EXPECT_EQ(nr::read_pulse_set(v_), nullptr) << c.name;
    } else {
      EXPECT_EQ(nr::echo_capacity(v_), 0) << c.name;
    }
    EXPECT_EQ(message_text(), c.message) << c.name;
    EXPECT_EQ(message_colour(), c.message[0] == 'R' ? 7 : 4) << c.name;
  }
}

TEST_F(Loader, FilesLargerThanTheReadBufferComeInWhole) {
  // Pulse sets of every size lying across the edges of the loader's read buffer (64 KB), and
  // last a damaged one whose echoes reach far past its chain length and past the buffer: the
  // chain ends on its first echo word, a zero, and its block (360,000 bytes) is refused as too
  // large for the 65,535-byte echo block.
  const snd::Sct sct = make_sct(2, 4);  // 9 words an echo
  std::vector<int> echoes = {100, 1, 1800, 0, 1800, 7};
  Image image(sct);
  for (int n : echoes) image.pulse_set(uint16_t(n));
  for (int i = 0; i < 1300; ++i) {
    image.pulse_set(100);
    echoes.push_back(100);
  }
  snd::Pct damaged;
  damaged.length = 22;
  damaged.n_echoes = 20000;
  image.pct(damaged, 0);
  for (int i = 0; i < 20000 * 9; ++i) image.word(i == 0 ? 0 : uint16_t(i * 7 + 1));
  echoes.push_back(20000);
  const std::vector<uint8_t> bytes = image.bytes();
  ASSERT_GT(bytes.size(), std::size_t{2} << 20);
  add("BIG.DAT", bytes);
  for (int pass = 0; pass < 2; ++pass) {  // opened, then drawn again
    ASSERT_NE(open(1), nullptr);
    ASSERT_EQ(nr::pulse_set_count(v_), echoes.size());
    std::size_t at = snd::kSctSize;
    for (std::size_t k = 0; k < nr::pulse_set_count(v_); ++k) {
      const snd::Pct* p = nr::read_pulse_set(v_);
      ASSERT_NE(p, nullptr) << k;
      if (k + 1 == nr::pulse_set_count(v_)) {
        EXPECT_EQ(p->n_echoes, 20000);
        EXPECT_FALSE(nr::has_echo_block(v_));
        EXPECT_EQ(message_text(), kAllocError);
        break;
      }
      ASSERT_TRUE(nr::has_echo_block(v_)) << k;
      ASSERT_EQ(p->n_echoes, echoes[k]) << k;
      at += snd::kPctSize;
      for (uint16_t e = 0; e < p->n_echoes; ++e) {
        const auto record = nr::echo_record(v_, e);
        ASSERT_EQ(record.size(), 9u);
        for (std::size_t i = 0; i < 9; ++i) {
          const std::size_t b = at + (std::size_t{e} * 9 + i) * 2;
          ASSERT_EQ(record[i], int16_t(bytes[b] | bytes[b + 1] << 8)) << k << " " << e;
        }
      }
      at += std::size_t{p->n_echoes} * 9 * 2;
    }
    EXPECT_EQ(nr::read_pulse_set(v_), nullptr);
  }
}

TEST_F(Loader, PulseSetCountIsSixteenBits) {
  Image image(make_sct());
  for (int i = 0; i < 65537; ++i) image.pulse_set(0);
  add("MANY.DAT", image.bytes());
  ASSERT_NE(open(1), nullptr);
  EXPECT_EQ(nr::pulse_set_count(v_), 1);
  EXPECT_NE(nr::read_pulse_set(v_), nullptr);
  EXPECT_EQ(nr::read_pulse_set(v_), nullptr);
}

TEST_F(Loader, InfoLine) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  snd::Sct sct = make_sct();
  sct.first_pulse = 1700000000;  // Tue Nov 14 22:13:20 2023 UTC
  Image image(sct);
  image.pulse_set(0).fill(1234567, 0);
  add("INFO.DAT", image.bytes());
  ASSERT_NE(open(1), nullptr);
  const std::string size = "1,235,255";  // 666 + 22 + 1,234,567
  EXPECT_EQ(std::string(nr::info_line(v_)),
            path("INFO.DAT") + "  " + size + " bytes.  Tue Nov 14 22:13:20 2023\n");

  sct.first_pulse = 0;
  add("EPOCH.DAT", Image(sct).pulse_set(0).bytes());
  ASSERT_NE(open(2), nullptr);
  EXPECT_EQ(std::string(nr::info_line(v_)),
            path("EPOCH.DAT") + "  688 bytes.  Thu Jan  1 00:00:00 1970\n");

  // A path longer than the line is cut at 259 characters.
  std::string deep = dir_.string();
  for (int i = 0; i < 150; ++i) deep += "/.";
  v_.current_file.data_dir = deep + "/";
  nr::close_sounding(v_);
  ASSERT_NE(open(2), nullptr);
  EXPECT_EQ(std::string(nr::info_line(v_)), (deep + "/EPOCH.DAT").substr(0, 259));
}

TEST(FileList, MovesWrapAtTheEnds) {
  nr::ViewerCore v_;
  v_.file_list.clear();
  for (int i = 1; i <= 100; ++i) v_.file_list.push_back("F" + std::to_string(i));
  struct Case {
    int from, step;
    bool forward;
    int to;
  } cases[] = {
      {95, 10, true, 1},   {90, 10, true, 100}, {100, 1, true, 1},  {1, 1, true, 2},
      {3, 10, false, 100}, {11, 10, false, 1},  {1, 1, false, 100}, {0, 1, true, 1},
  };
  for (const Case& c : cases) {
    v_.current_file.current_index = static_cast<int16_t>(c.from);
    v_.current_file.loaded_index = 7;
    const int16_t event =
        c.forward ? nr::next_file(v_, int16_t(c.step)) : nr::previous_file(v_, int16_t(c.step));
    EXPECT_EQ(event, nr::EV_DRAW);
    EXPECT_EQ(v_.current_file.current_index, c.to) << c.from << " " << c.step;
    EXPECT_EQ(v_.current_file.current_name, "F" + std::to_string(c.to));
    EXPECT_EQ(v_.current_file.loaded_index, 7);
  }
}

TEST(SkipList, LastThreeCharactersOfThePath) {
  nr::ViewerCore v_;
  struct Case {
    const char* entry;
    const char* path;
    bool skipped;
  } cases[] = {
      {"XXX", "./D/SOUND.IRG", true},  // a start entry
      {"XXX", "./D/SOUND.IRX", false}, {"irg", "./D/SOUND.IRG", true},
      {"IRG", "./d/sound.irg", true},  {".IR", "./D/DATA.IR", true},
      {"Y.Z", "./D/XY.Z", false},      {"_AB", "./D/X_AB", true},
      {"A_B", "./D/XA_B", true},       {"XXX", "IRG", true},
      {"RG", "./D/S.RG", false},
  };
  for (const Case& c : cases) {
    v_.skip_list = {"IRG", "PRG", "BPG", "ILG", "XXX", "XXX", "XXX", "XXX", "XXX", c.entry};
    if (std::string(c.entry) != "XXX") v_.skip_list[0] = "XXX";
    EXPECT_EQ(nr::on_skip_list(v_.skip_list, c.path), c.skipped) << c.entry << " " << c.path;
  }
}

}  // namespace
