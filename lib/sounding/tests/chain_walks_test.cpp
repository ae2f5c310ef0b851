// Chain walks and sequential reading on well-formed and damaged files, each on a real file and on
// a memory stream (where seeking past the end fails instead of succeeding).
#include <gtest/gtest.h>

#include <functional>

#include "sounding.h"
#include "sounding_fixture.h"

namespace snd {
namespace {

using test::Image;
using test::make_sct;

struct Locate {
  int k;
  int32_t pos;
};

struct ChainCase {
  const char* name;
  std::function<std::vector<uint8_t>()> build;
  int32_t count;               // count_chain and count_sets
  ChainCount checked;          // count_chain_checked from 666 with the real size
  std::vector<Locate> locate;  // locate_pset
  std::vector<Locate> find;    // find_set (0 = not found)
};

Pct raw_pct(uint16_t length, uint16_t n_echoes) {
  Pct p;
  p.length = length;
  p.n_echoes = n_echoes;
  return p;
}

const std::vector<ChainCase>& chain_cases() {
  static const std::vector<ChainCase> cases = {
      {"well formed",
       [] { return Image(make_sct()).pulse_set(3).pulse_set(0).pulse_set(3).bytes(); },
       3,
       {3, ChainProblem::None, 0},
       {{0, 666}, {2, 764}, {3, 840}, {9, 840}},
       {{0, 666}, {2, 764}, {3, 840}, {4, 0}}},
      {"ends right after the SCT",
       [] { return Image(make_sct()).bytes(); },
       0,
       {0, ChainProblem::None, 0},
       {{0, 666}, {1, 666}},
       {{0, 666}, {1, 0}}},
      {"zero word followed by junk",
       [] { return Image(make_sct()).pulse_set(3).word(0).fill(100, 0x11).bytes(); },
       1,
       {1, ChainProblem::None, 0},
       {{1, 742}, {5, 742}},
       {{1, 742}, {2, 0}}},
      {"first word zero",
       [] { return Image(make_sct()).word(0).pulse_set(3).bytes(); },
       0,
       {0, ChainProblem::None, 0},
       {{3, 666}},
       {{1, 0}}},
      {"last record longer than the file",
       [] { return Image(make_sct()).pulse_set(3).pct(raw_pct(200, 10), 14).bytes(); },
       2,
       {1, ChainProblem::SizeError, 150},
       {{2, 942}, {3, 942}},
       {{2, 942}, {3, 0}}},
      {"cut in the middle of the echoes",
       [] { return Image(make_sct()).pulse_set(3).pulse_set(3).cut(666 + 76 + 30).bytes(); },
       2,
       {1, ChainProblem::SizeError, 46},
       {{2, 818}},
       {{2, 818}, {3, 0}}},
      {"length of 32768 or more",
       [] {
         return Image(make_sct()).pulse_set(3).pct(raw_pct(40000, 0), (40000 - 22) / 2).bytes();
       },
       1,
       {1, ChainProblem::PositionError, 0},
       {{2, 742}, {3, 742}},
       {{2, 40742}, {3, 0}}},
      {"length word pointing backwards",
       [] { return Image(make_sct()).pulse_set(3).word(0xFFFE).fill(10, 0).bytes(); },
       1,
       {1, ChainProblem::None, 0},
       {{1, 742}, {2, 742}},
       {{2, 742 + 0xFFFE}, {3, 0}}},
      {"half a length word at the end",
       [] { return Image(make_sct()).pulse_set(0).fill(1, 0x16).bytes(); },
       1,
       {1, ChainProblem::None, 0},
       {{1, 688}, {2, 688}},
       {{1, 688}, {2, 0}}},
  };
  return cases;
}

class ChainWalks : public ::testing::TestWithParam<bool> {};

TEST_P(ChainWalks, DamagedAndWellFormedFiles) {
  const bool memory = GetParam();
  for (const auto& c : chain_cases()) {
    SCOPED_TRACE(c.name);
    auto bytes = c.build();
    std::vector<uint8_t> keep;
    auto f = test::open_image(bytes, memory, keep);
    EXPECT_EQ(count_chain(f.get(), kSctSize), c.count);
    EXPECT_EQ(count_sets(f.get(), kSctSize), c.count);
    ChainCount got = count_chain_checked(f.get(), kSctSize, static_cast<long>(bytes.size()));
    EXPECT_EQ(got.count, c.checked.count);
    EXPECT_EQ(got.problem, c.checked.problem);
    EXPECT_EQ(got.excess, c.checked.excess);
    for (auto l : c.locate) EXPECT_EQ(locate_pset(f.get(), kSctSize, l.k), l.pos) << "k=" << l.k;
    for (auto l : c.find) EXPECT_EQ(find_set(f.get(), l.k, kSctSize), l.pos) << "n=" << l.k;
  }
}

TEST_P(ChainWalks, LocateLeavesTheFileAtThePulseSet) {
  auto bytes = Image(make_sct()).pulse_set(3).pulse_set(2).bytes();
  std::vector<uint8_t> keep;
  auto f = test::open_image(bytes, GetParam(), keep);
  PulseSet ps;
  ASSERT_EQ(locate_pset(f.get(), kSctSize, 1), 742);
  ASSERT_EQ(read_pulse_set(f.get(), 9, ps), ReadStatus::Ok);
  EXPECT_EQ(ps.pct.index, 1);
  ASSERT_EQ(find_set(f.get(), 1, kSctSize), 742);
  ASSERT_EQ(read_pulse_set(f.get(), 9, ps), ReadStatus::Ok);
  EXPECT_EQ(ps.pct.index, 1);
  // Past the end: nothing is read from a stale position.
  ASSERT_EQ(locate_pset(f.get(), kSctSize, 2), 742 + 58);
  EXPECT_EQ(read_pulse_set(f.get(), 9, ps), ReadStatus::NoPct);
  ASSERT_EQ(locate_pset(f.get(), 5000, 0), 5000);
  EXPECT_EQ(read_pulse_set(f.get(), 9, ps), ReadStatus::NoPct);
}

TEST_P(ChainWalks, StartsOutsideTheFile) {
  auto bytes = Image(make_sct()).pulse_set(3).bytes();  // 742 bytes
  std::vector<uint8_t> keep;
  auto f = test::open_image(bytes, GetParam(), keep);
  struct Case {
    long start;
    ChainCount expect;
  };
  // Past the end: the first word reads -1, leaving remaining = size - start + 1.
  for (auto c :
       {Case{743, {0, ChainProblem::None, 0}}, Case{1000, {0, ChainProblem::SizeError, 257}},
        Case{-5, {0, ChainProblem::PositionError, 0}}}) {
    SCOPED_TRACE(c.start);
    ChainCount got = count_chain_checked(f.get(), c.start, static_cast<long>(bytes.size()));
    EXPECT_EQ(got.count, c.expect.count);
    EXPECT_EQ(got.problem, c.expect.problem);
    EXPECT_EQ(got.excess, c.expect.excess);
    EXPECT_EQ(count_chain(f.get(), c.start), 0);
    EXPECT_EQ(find_set(f.get(), 1, c.start), 0);
  }
}

TEST_P(ChainWalks, ProgressCallbacks) {
  Image img(make_sct());
  for (int i = 0; i < 200; ++i) img.pulse_set(0);
  std::vector<uint8_t> keep;
  auto f = test::open_image(img.bytes(), GetParam(), keep);
  std::vector<int> dots;
  auto note = [&](int n) { dots.push_back(n); };
  ChainCount c =
      count_chain_checked(f.get(), kSctSize, static_cast<long>(img.bytes().size()), note);
  EXPECT_EQ(c.count, 200);
  // The final, non-positive word leaves the count at 200, which is again a multiple of 100.
  EXPECT_EQ(dots, (std::vector<int>{100, 200, 200}));
  dots.clear();
  EXPECT_EQ(count_chain(f.get(), kSctSize, note), 200);
  EXPECT_EQ(dots, (std::vector<int>{100, 200, 200}));

  auto empty = Image(make_sct()).word(0).bytes();
  auto g = test::open_image(empty, GetParam(), keep);
  dots.clear();
  EXPECT_EQ(count_chain(g.get(), kSctSize, note), 0);
  EXPECT_EQ(dots, (std::vector<int>{0}));
}

TEST_P(ChainWalks, SequentialReadStopsWhereDataEnds) {
  const bool memory = GetParam();
  std::vector<uint8_t> keep;
  PulseSet ps;
  {  // cut inside the second pulse set's echoes: complete records are kept
    auto bytes = Image(make_sct()).pulse_set(3).pulse_set(3).cut(666 + 76 + 22 + 40).bytes();
    auto f = test::open_image(bytes, memory, keep);
    std::fseek(f.get(), kSctSize, SEEK_SET);
    EXPECT_EQ(read_pulse_set(f.get(), 9, ps), ReadStatus::Ok);
    EXPECT_EQ(read_pulse_set(f.get(), 9, ps), ReadStatus::EchoesCut);
    EXPECT_EQ(ps.echo_count(), 2u);
    EXPECT_EQ(range_bin(ps.echo(1)), 101);
  }
  {  // a damaged echo count asks for far more than the file holds
    auto bytes = Image(make_sct(8, 8)).pct(raw_pct(22, 65535), 1000).bytes();
    auto f = test::open_image(bytes, memory, keep);
    std::fseek(f.get(), kSctSize, SEEK_SET);
    EXPECT_EQ(read_pulse_set(f.get(), 65, ps), ReadStatus::EchoesCut);
    EXPECT_EQ(ps.echo_count(), 15u);
  }
  {                                                          // the viewer's 64 KiB limit
    auto bytes = Image(make_sct()).pulse_set(3641).bytes();  // 3641 x 18 = 65,538 bytes
    auto f = test::open_image(bytes, memory, keep);
    std::fseek(f.get(), kSctSize, SEEK_SET);
    EXPECT_EQ(read_pulse_set(f.get(), 9, ps, 65535), ReadStatus::TooLarge);
    std::fseek(f.get(), kSctSize, SEEK_SET);
    EXPECT_EQ(read_pulse_set(f.get(), 9, ps), ReadStatus::Ok);
    EXPECT_EQ(ps.echo_count(), 3641u);
  }
  {  // W of 0: records of no words, nothing read
    auto bytes = Image(make_sct(255, 257)).pct(raw_pct(22, 5), 0).bytes();
    auto f = test::open_image(bytes, memory, keep);
    std::fseek(f.get(), kSctSize, SEEK_SET);
    EXPECT_EQ(read_pulse_set(f.get(), 0, ps), ReadStatus::Ok);
    EXPECT_TRUE(ps.words.empty());
    EXPECT_EQ(ps.echo_count(), 0u);  // the 5 claimed hold nothing
    EXPECT_TRUE(ps.echo(4).empty());
    EXPECT_EQ(range_bin(ps.echo(4)), 0);
  }
  {  // SCT cut short
    auto bytes = Image(make_sct()).cut(600).bytes();
    auto f = test::open_image(bytes, memory, keep);
    Sct s;
    EXPECT_FALSE(read_sct(f.get(), s));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ChainWalks, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Memory" : "Disk"; });

}  // namespace
}  // namespace snd
