// The sounding reader: open failures, the viewer's 16-bit chain count, the pulse sets of
// well-formed and damaged files (read from a file and from memory, with the same results), the
// 65,535-byte echo block and records of no words.
#include "sounding_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>

#include "sounding_fixture.h"
#include "support/scratch.h"

namespace {

using snd::OpenStatus;
using snd::PulseSetStatus;
using snd::SoundingReader;
using snd::test::Image;
using snd::test::make_sct;

snd::Pct raw_pct(uint16_t length, uint16_t index, uint16_t n_echoes) {
  snd::Pct p;
  p.length = length;
  p.index = index;
  p.n_echoes = n_echoes;
  return p;
}

std::filesystem::path write(const testsupport::ScratchDir& dir, const std::string& name,
                            const std::vector<uint8_t>& bytes) {
  const auto path = dir / name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

// What a reading gives, pulse set by pulse set, in a form that compares.
struct Seen {
  PulseSetStatus status;
  uint16_t index;
  uint16_t pct_index;
  uint16_t echo_count;
  std::vector<int16_t> echoes;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> read_all(SoundingReader& r) {
  std::vector<Seen> out;
  for (;;) {
    const auto v = r.next();
    out.push_back(
        {v.status, v.index, v.pct.index, v.echo_count, {v.echoes.begin(), v.echoes.end()}});
    if (v.status != PulseSetStatus::Ok) break;
  }
  return out;
}

std::vector<PulseSetStatus> statuses(const std::vector<Seen>& seen) {
  std::vector<PulseSetStatus> s;
  for (const auto& x : seen) s.push_back(x.status);
  return s;
}

TEST(SoundingReader, OpenFailures) {
  testsupport::ScratchDir dir("reader_open");
  SoundingReader r;
  EXPECT_EQ(r.open(dir / "MISSING.SND"), OpenStatus::CannotOpen);
  EXPECT_EQ(r.open_errno(), ENOENT);
  EXPECT_FALSE(r.open_error_text().empty());
  EXPECT_FALSE(r.is_open());
  EXPECT_EQ(r.open(dir.path()), OpenStatus::NotRegularFile);
  EXPECT_EQ(r.open_errno(), 0);

  auto bad = make_sct();
  bad.length = 665;
  const auto bad_length = Image(bad).pulse_set(2).bytes();
  const auto good = Image(make_sct()).pulse_set(2).bytes();
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    snd::SctCheck check;
    OpenStatus expected;
  } cases[] = {
      {"empty", {}, snd::SctCheck::Length, OpenStatus::SctUnreadable},
      {"SCT cut at 665 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 665),
       snd::SctCheck::None, OpenStatus::SctUnreadable},
      {"length word 665", bad_length, snd::SctCheck::Length, OpenStatus::SctLength},
      {"length word 665, not checked", bad_length, snd::SctCheck::None, OpenStatus::Ok},
      {"well formed", good, snd::SctCheck::Length, OpenStatus::Ok},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(r.open(write(dir, "case.snd", c.bytes), c.check), c.expected);
    EXPECT_EQ(r.is_open(), c.expected == OpenStatus::Ok);
    EXPECT_EQ(r.open(std::span<const uint8_t>(c.bytes), c.check), c.expected);
    EXPECT_EQ(r.is_open(), c.expected == OpenStatus::Ok);
  }
  // A failed open closes what was open before.
  ASSERT_EQ(r.open(std::span<const uint8_t>(good)), OpenStatus::Ok);
  EXPECT_EQ(r.open(dir / "MISSING.SND"), OpenStatus::CannotOpen);
  EXPECT_FALSE(r.is_open());
  EXPECT_EQ(r.next().status, PulseSetStatus::EndOfChain);
}

TEST(SoundingReader, WellFormedFile) {
  auto sct = make_sct(2, 4, 3);  // W = 9
  const auto bytes = Image(sct).pulse_set(3).pulse_set(0, 60000).pulse_set(50).bytes();
  SoundingReader r;
  ASSERT_EQ(r.open(std::span<const uint8_t>(bytes)), OpenStatus::Ok);
  EXPECT_EQ(r.words_per_echo(), 9);
  EXPECT_EQ(r.pulse_set_count(), 3);
  EXPECT_FALSE(r.pct_count_mismatch());
  EXPECT_EQ(r.file_size(), bytes.size());
  EXPECT_EQ(r.sct().description, "test sounding");

  auto v = r.next();
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v.index, 0);
  EXPECT_EQ(v.pct.base_freq, 50000);
  ASSERT_EQ(v.echo_count, 3);
  ASSERT_EQ(v.echoes.size(), 27u);
  // Echo e: range bin 100 + e, then samples e x 10 + j.
  EXPECT_EQ(snd::range_bin(v.echo(2, 9)), 102);
  EXPECT_EQ(v.echo(2, 9)[8], 28);
  // The span points into the caller's bytes: no copy.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(v.echoes.data()), bytes.data() + 666 + 22);

  v = r.next();
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v.pct.base_freq, 60000);
  EXPECT_TRUE(v.echoes.empty());
  v = r.next();
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v.echo_count, 50);
  EXPECT_EQ(r.next().status, PulseSetStatus::EndOfChain);
  EXPECT_EQ(r.next().status, PulseSetStatus::EndOfChain);

  r.rewind();
  EXPECT_EQ(read_all(r).size(), 4u);
}

// Every damage the reader reports, from a file and from memory alike.
TEST(SoundingReader, DamagedFilesFromFileAndMemory) {
  using S = PulseSetStatus;
  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>()> build;
    uint16_t count;
    std::vector<S> expected;
  };
  const std::vector<Case> cases = {
      {"no pulse sets", [] { return Image(make_sct()).bytes(); }, 0, {S::EndOfChain}},
      {"first word 0",
       [] { return Image(make_sct()).word(0).fill(40, 1).bytes(); },
       0,
       {S::EndOfChain}},
      {"zero word after two",
       [] { return Image(make_sct()).pulse_set(1).pulse_set(2).word(0).bytes(); },
       2,
       {S::Ok, S::Ok, S::EndOfChain}},
      {"length of 32768 or more ends the chain",
       [] { return Image(make_sct()).pulse_set(1).pct(raw_pct(40000, 1, 0), 100).bytes(); },
       1,
       {S::Ok, S::EndOfChain}},
      {"cut in the PCT",
       [] { return Image(make_sct()).pulse_set(2).pulse_set(2).cut(666 + 58 + 10).bytes(); },
       2,
       {S::Ok, S::PctUnreadable}},
      {"cut in the echoes",
       [] {
         return Image(make_sct())
             .pulse_set(2)
             .pulse_set(0)
             .pulse_set(3)
             .cut(666 + 58 + 22 + 40)
             .bytes();
       },
       3,
       {S::Ok, S::Ok, S::EchoDataUnreadable}},
      {"echoes claimed beyond the echo block",
       [] { return Image(make_sct()).pct(raw_pct(22, 0, 60000), 0).bytes(); },
       1,
       {S::TooManyEchoes}},
      {"echoes claimed beyond the file",
       [] { return Image(make_sct()).pct(raw_pct(22, 0, 100), 0).bytes(); },
       1,
       {S::EchoDataUnreadable}},
      // Pulse sets are read in order after each other, not by the chain link: 2 echoes of 18
      // bytes take the 4 words left and most of the next PCT, whose rest is cut.
      {"PCT length disagrees with its echoes",
       [] { return Image(make_sct()).pct(raw_pct(40, 0, 2), 9).pulse_set(0).bytes(); },
       2,
       {S::Ok, S::PctUnreadable}},
  };
  testsupport::ScratchDir dir("reader_damage");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes = c.build();
    SoundingReader from_file, from_memory;
    ASSERT_EQ(from_file.open(write(dir, "case.snd", bytes)), OpenStatus::Ok);
    ASSERT_EQ(from_memory.open(std::span<const uint8_t>(bytes)), OpenStatus::Ok);
    EXPECT_EQ(from_file.pulse_set_count(), c.count);
    EXPECT_EQ(from_memory.pulse_set_count(), c.count);
    const auto seen = read_all(from_file);
    EXPECT_EQ(statuses(seen), c.expected);
    EXPECT_EQ(read_all(from_memory), seen);
    // Reading stopped stays stopped until a rewind, which reads the same again.
    EXPECT_EQ(from_file.next().status, S::EndOfChain);
    from_file.rewind();
    EXPECT_EQ(read_all(from_file), seen);
  }
}

TEST(SoundingReader, EchoBlockOf65535Bytes) {
  // n x W x 2 bytes must fit in 65,535: W = 9 takes 3,640 echoes (65,520 bytes), not 3,641; W = 1
  // takes 32,767 (65,534 bytes), not 32,768.
  const struct {
    uint16_t pulses, adcs, n;
    PulseSetStatus expected;
  } cases[] = {
      {2, 4, 3640, PulseSetStatus::Ok},
      {2, 4, 3641, PulseSetStatus::TooManyEchoes},
      {0, 4, 32767, PulseSetStatus::Ok},
      {0, 4, 32768, PulseSetStatus::TooManyEchoes},
  };
  testsupport::ScratchDir dir("reader_block");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    const auto bytes = Image(make_sct(c.pulses, c.adcs)).pulse_set(c.n).bytes();
    SoundingReader from_file, from_memory;
    ASSERT_EQ(from_file.open(write(dir, "block.snd", bytes)), OpenStatus::Ok);
    ASSERT_EQ(from_memory.open(std::span<const uint8_t>(bytes)), OpenStatus::Ok);
    for (SoundingReader* r : {&from_file, &from_memory}) {
      const auto v = r->next();
      EXPECT_EQ(v.status, c.expected);
      EXPECT_EQ(v.pct.n_echoes, c.n);  // the PCT is handed out either way
      if (v.ok()) {
        ASSERT_EQ(v.echoes.size(), std::size_t{c.n} * r->words_per_echo());
        EXPECT_EQ(snd::range_bin(v.echo(c.n - 1, r->words_per_echo())),
                  static_cast<uint16_t>(100 + c.n - 1));
      }
    }
  }
}

TEST(SoundingReader, RecordsOfNoWordsHoldNoEchoes) {
  // W = 65535 x 1 + 1 wraps to 0: whatever the PCTs claim, no echo is read.
  const auto bytes = Image(make_sct(65535, 1)).pulse_set(65535).pulse_set(65535).bytes();
  SoundingReader r;
  ASSERT_EQ(r.open(std::span<const uint8_t>(bytes)), OpenStatus::Ok);
  EXPECT_EQ(r.words_per_echo(), 0);
  EXPECT_EQ(r.pulse_set_count(), 2);
  for (int k = 0; k < 2; ++k) {
    const auto v = r.next();
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(v.pct.n_echoes, 65535);
    EXPECT_EQ(v.echo_count, 0);
    EXPECT_TRUE(v.echoes.empty());
  }
  EXPECT_EQ(r.next().status, PulseSetStatus::EndOfChain);
}

TEST(SoundingReader, SixteenBitCountAndPctCount) {
  // 65,541 empty pulse sets: the viewer keeps 5 of them, and reads no more.
  Image img(make_sct(2, 4, 5));
  for (int k = 0; k < 65541; ++k) img.pulse_set(0);
  SoundingReader r;
  ASSERT_EQ(r.open(std::span<const uint8_t>(img.bytes())), OpenStatus::Ok);
  EXPECT_EQ(r.chain_records(), 65541);
  EXPECT_EQ(r.pulse_set_count(), 5);
  EXPECT_FALSE(r.pct_count_mismatch());  // pct_count 5 equals the kept count
  EXPECT_EQ(read_all(r).size(), 6u);

  const auto three = Image(make_sct(2, 4, 4)).pulse_set(1).pulse_set(1).pulse_set(1).bytes();
  ASSERT_EQ(r.open(std::span<const uint8_t>(three)), OpenStatus::Ok);
  EXPECT_TRUE(r.pct_count_mismatch());
  const auto unrecorded = Image(make_sct(2, 4, 0)).pulse_set(1).bytes();
  ASSERT_EQ(r.open(std::span<const uint8_t>(unrecorded)), OpenStatus::Ok);
  EXPECT_FALSE(r.pct_count_mismatch());
}

TEST(SoundingReader, MisalignedMemoryAndLargeFiles) {
  // Bytes at an odd address are copied, with the same words; a file of many windows reads
  // every pulse set as memory does.
  Image img(make_sct(4, 4));  // W = 17
  for (int k = 0; k < 2000; ++k) img.pulse_set(static_cast<uint16_t>(k % 97), 20000 + k);
  const auto& bytes = img.bytes();
  std::vector<uint8_t> shifted(bytes.size() + 1);
  std::copy(bytes.begin(), bytes.end(), shifted.begin() + 1);
  SoundingReader aligned, odd, from_file;
  ASSERT_EQ(aligned.open(std::span<const uint8_t>(bytes)), OpenStatus::Ok);
  ASSERT_EQ(odd.open(std::span<const uint8_t>(shifted).subspan(1)), OpenStatus::Ok);
  testsupport::ScratchDir dir("reader_large");
  ASSERT_EQ(from_file.open(write(dir, "large.snd", bytes)), OpenStatus::Ok);
  const auto seen = read_all(aligned);
  ASSERT_EQ(seen.size(), 2001u);
  EXPECT_EQ(read_all(odd), seen);
  EXPECT_EQ(read_all(from_file), seen);
  // Random access agrees with the source too.
  const auto word = from_file.bytes_at(bytes.size() - 2, 8);
  ASSERT_EQ(word.size(), 2u);
  EXPECT_EQ(word[0], bytes[bytes.size() - 2]);
  EXPECT_TRUE(from_file.bytes_at(bytes.size(), 2).empty());
}

TEST(SoundingReader, CheckedCountAgreesWithTheFileWalk) {
  const std::vector<std::vector<uint8_t>> images = {
      Image(make_sct()).pulse_set(3).pulse_set(3).bytes(),
      Image(make_sct()).pulse_set(3).pulse_set(3).cut(666 + 76 + 30).bytes(),
      Image(make_sct()).pct(raw_pct(65000, 0, 0), 0).bytes(),  // -536: back before the start
      Image(make_sct()).bytes(),
  };
  for (const auto& bytes : images) {
    std::vector<uint8_t> keep;
    auto f = snd::test::open_image(bytes, false, keep);
    const auto expected = snd::count_chain_checked(f.get(), 666, static_cast<long>(bytes.size()));
    SoundingReader r;
    ASSERT_EQ(r.open(std::span<const uint8_t>(bytes)), OpenStatus::Ok);
    const auto got = r.count_chain_checked(666);
    EXPECT_EQ(got.count, expected.count);
    EXPECT_EQ(got.problem, expected.problem);
    EXPECT_EQ(got.excess, expected.excess);
  }
}

}  // namespace
