// Many sounding readers in one process: eight threads, each with its own reader over soundings
// of its own (from files and from shared memory), read exactly what one reader alone reads.
// Labelled tsan: the ThreadSanitizer build runs it.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

#include "sounding_fixture.h"
#include "sounding_reader.h"
#include "support/scratch.h"

namespace {

using snd::test::Image;
using snd::test::make_sct;

// A digest of everything a reading gives.
uint64_t digest(snd::SoundingReader& r) {
  uint64_t h = 1469598103934665603u;
  auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211u; };
  r.rewind();
  for (;;) {
    const auto v = r.next();
    mix(static_cast<uint64_t>(v.status));
    if (!v.ok()) break;
    mix(v.pct.base_freq);
    for (int16_t w : v.echoes) mix(static_cast<uint16_t>(w));
  }
  return h;
}

TEST(SoundingReaderThreads, EightReadersAtOnce) {
  constexpr int kThreads = 8;
  std::vector<std::vector<uint8_t>> images;
  for (int t = 0; t < kThreads; ++t) {
    Image img(make_sct(static_cast<uint16_t>(1 + t % 4), 4));
    for (int k = 0; k < 300 + 50 * t; ++k)
      img.pulse_set(static_cast<uint16_t>((k * 7 + t) % 40), 1000 + k);
    if (t % 3 == 2) img.cut(img.bytes().size() - 5);  // some of them damaged
    images.push_back(img.bytes());
  }
  testsupport::ScratchDir dir("reader_threads");
  std::vector<std::filesystem::path> paths;
  std::vector<uint64_t> expected;
  for (int t = 0; t < kThreads; ++t) {
    paths.push_back(dir / ("S" + std::to_string(t) + ".SND"));
    std::ofstream(paths.back(), std::ios::binary)
        .write(reinterpret_cast<const char*>(images[t].data()),
               static_cast<std::streamsize>(images[t].size()));
    snd::SoundingReader alone;
    ASSERT_EQ(alone.open(std::span<const uint8_t>(images[t])), snd::OpenStatus::Ok);
    expected.push_back(digest(alone));
  }
  std::vector<uint64_t> from_file(kThreads), from_memory(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        snd::SoundingReader file, memory;
        for (int round = 0; round < 5; ++round) {
          // Each thread also reads its neighbour's bytes in memory, shared with it.
          const int other = (t + round) % kThreads;
          if (file.open(paths[t]) != snd::OpenStatus::Ok) return;
          if (memory.open(std::span<const uint8_t>(images[other])) != snd::OpenStatus::Ok) return;
          from_file[t] = digest(file);
          if (digest(memory) != expected[other]) return;
          from_memory[t] = expected[other];
        }
      });
  }
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(from_file[t], expected[t]) << t;
    EXPECT_EQ(from_memory[t], expected[(t + 4) % kThreads]) << t;
  }
}

}  // namespace
