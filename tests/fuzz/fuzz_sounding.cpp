// libFuzzer target: the SCT and PCT decoders, the derived sizes, every chain walk, the
// sequential reads, the sounding reader and snddump's report and echo CSV, over one input taken
// as a whole file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "dump.h"
#include "sounding.h"
#include "sounding_reader.h"

namespace {

// Walk parameters come from the input's last bytes so the fuzzer can steer them.
int steer(const uint8_t* data, size_t size, size_t back, int limit) {
  return size > back ? data[size - 1 - back] % limit : 0;
}

std::FILE* sink() {
  static std::FILE* null = std::fopen("/dev/null", "w");
  return null;
}

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> buf(data, data + size);
  if (buf.empty()) buf.push_back(0);
  std::FILE* f = fmemopen(buf.data(), size, "rb");
  if (!f) return 0;
  const long lsize = static_cast<long>(size);

  snd::Sct sct;
  const bool have_sct = snd::read_sct(f, sct);
  if (have_sct) {
    check(snd::present_scenarios(sct) <= 4 && snd::antenna_count(sct) <= 8 &&
          snd::freq_count(sct) <= 10);
    (void)snd::words_per_echo(sct);
    (void)snd::receivers_shown(sct);
    check(snd::encode_sct(snd::decode_sct(sct.raw)).size() == snd::kSctSize);
  }
  if (size >= snd::kPctSize) {
    std::span<const uint8_t, snd::kPctSize> p(data, snd::kPctSize);
    snd::Pct pct = snd::decode_pct(p);
    const auto again = snd::encode_pct(pct);
    check(std::equal(again.begin(), again.end(), data));
    (void)snd::pulse_freq_hz(sct, pct, steer(data, size, 0, 10) - 1);
  }

  // Chain walks from the viewer's start and from a start the input chooses.
  const long starts[] = {static_cast<long>(snd::kSctSize), have_sct ? sct.length : 0L,
                         steer(data, size, 1, 64)};
  for (long start : starts) {
    const int32_t n = snd::count_chain(f, start);
    check(n >= 0 && n <= lsize);
    check(snd::count_sets(f, start) == n);
    snd::ChainCount c = snd::count_chain_checked(f, start, lsize, [](int) {});
    check(c.count >= 0 && c.count <= lsize && c.excess >= 0);
    const int k = steer(data, size, 2, 200);
    const int32_t at = snd::locate_pset(f, start, k);
    check(at >= start);
    const int32_t found = snd::find_set(f, k, start);
    check(found == 0 || found <= lsize + 65535);
    (void)snd::locate_pset(f, start, 1 << 30);  // must not take 2^30 steps
    (void)snd::find_set(f, 1 << 30, start);
  }

  // Sequential reading, with and without the viewer's echo block limit.
  if (have_sct) {
    const uint16_t w = snd::words_per_echo(sct);
    for (std::size_t limit : {std::size_t{0}, std::size_t{65535}}) {
      std::fseek(f, static_cast<long>(snd::kSctSize), SEEK_SET);
      snd::PulseSet ps;
      for (int i = 0; i < 100000; ++i) {
        snd::ReadStatus st = snd::read_pulse_set(f, w, ps, limit);
        check(ps.words.size() <= size);
        if (st != snd::ReadStatus::Ok) break;
        for (std::size_t e = 0; e < ps.echo_count(); ++e) (void)snd::range_bin(ps.echo(e));
      }
    }
  }

  // The sounding reader over the input in place: every pulse set within the data and the
  // block limit, and the same count as the FILE* walk.
  snd::SoundingReader reader;
  const snd::OpenStatus opened =
      reader.open(std::span<const uint8_t>(data, size), snd::SctCheck::None);
  if (opened == snd::OpenStatus::Ok) {
    check(reader.chain_records() == snd::count_chain(f, static_cast<long>(snd::kSctSize)));
    for (snd::PulseSetView v = reader.next(); v.ok(); v = reader.next()) {
      check(v.echoes.size() * 2 <= snd::SoundingReader::kMaxEchoBlockBytes);
      check(v.echoes.empty() ||
            (reinterpret_cast<const uint8_t*>(v.echoes.data()) >= data &&
             reinterpret_cast<const uint8_t*>(v.echoes.data() + v.echoes.size()) <= data + size) ||
            reinterpret_cast<std::uintptr_t>(data) % 2 != 0);
    }
  }

  // snddump's paths on the same input.
  (void)snddump::not_a_sounding(reader, opened);
  snddump::write_report(reader, sink());
  snddump::write_echoes(reader, sink(), sink(), "fuzz");
  std::fclose(f);
  return 0;
}
