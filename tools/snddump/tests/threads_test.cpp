// snddump's echo CSV formatted by several threads while the next batch is read: the rows of a
// sounding of many batches are the same on every run and complete. Labelled tsan: the
// ThreadSanitizer build runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "dump.h"
#include "sounding_fixture.h"

namespace {

std::string csv_of(const std::vector<uint8_t>& bytes) {
  snd::SoundingReader reader;
  EXPECT_EQ(reader.open(std::span<const uint8_t>(bytes)), snd::OpenStatus::Ok);
  snd::test::File out(std::tmpfile()), err(std::tmpfile());
  EXPECT_EQ(snddump::write_echoes(reader, out.get(), err.get(), "x"), 0);
  std::string s;
  std::rewind(out.get());
  char buf[1 << 14];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, out.get())) > 0;) s.append(buf, n);
  return s;
}

TEST(SnddumpThreads, RowsOfManyBatches) {
  snd::test::Image img(snd::test::make_sct(4, 4));
  std::size_t echoes = 0;
  for (int k = 0; k < 3000; ++k) {
    img.pulse_set(static_cast<uint16_t>(k % 37), 20000 + k);
    echoes += k % 37;
  }
  const std::string first = csv_of(img.bytes());
  EXPECT_EQ(static_cast<std::size_t>(std::count(first.begin(), first.end(), '\n')), echoes + 1);
  EXPECT_EQ(csv_of(img.bytes()), first);
}

}  // namespace
