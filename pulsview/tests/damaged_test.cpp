// Damaged soundings: every screen and both reports run on them without a fault (the sanitizer
// build checks reads past buffers) and the program ends only through its own exits.
#include <gtest/gtest.h>

#include <functional>

#include "fixture.h"
#include "session.h"

namespace pvtest {
namespace {

struct Damage {
  const char* name;
  std::function<void(Sounding&)> header;           // changes before the sets are added
  std::function<void(std::vector<uint8_t>&)> cut;  // changes to the bytes written
};

TEST(DamagedFiles, EveryScreenAndReportRunsWithoutFault) {
  const std::vector<Damage> cases = {
      {"cut inside the echoes", nullptr, [](auto& b) { b.resize(b.size() - 30); }},
      {"cut inside the header", nullptr, [](auto& b) { b.resize(10); }},
      {"header length 0", [](Sounding& s) { s.sct.length = 0; }, nullptr},
      {"header length past the file", [](Sounding& s) { s.sct.length = 60000; }, nullptr},
      {"many pulses", [](Sounding& s) { s.sct.pulses_per_set = 300; }, nullptr},
      {"record size wraps to one word", [](Sounding& s) { s.sct.pulses_per_set = 16384; }, nullptr},
      {"eight ADCs in scenario 0 only", [](Sounding& s) { s.sct.scenarios[0].n_adcs = 8; },
       nullptr},
      {"odd ADC counts",
       [](Sounding& s) {
         s.sct.scenarios[0].n_adcs = 200;
         s.sct.scenarios[1].n_adcs = 3;
       },
       nullptr},
      {"many receivers", [](Sounding& s) { s.sct.n_receivers = 1000; }, nullptr},
      {"no pulses", [](Sounding& s) { s.sct.pulses_per_set = 0; }, nullptr},
      {"echo count beyond the file", nullptr,
       [](auto& b) {
         b[666 + 20] = 0xFF;  // n_echoes of pulse set 0
         b[666 + 21] = 0x0F;
       }},
      {"index beyond the chain", nullptr,
       [](auto& b) {
         b[666 + 2] = 0x60;  // index of pulse set 0
         b[666 + 3] = 0xEA;
       }},
      {"zero length word", nullptr,
       [](auto& b) {
         b[666] = 0;
         b[667] = 0;
       }},
  };
  const std::string keys =
      "Enter Enter x x x x x F1 Enter Enter \"1\" Enter x x Esc F2 Enter F3 \"ftr.txt\" Enter x "
      "F1 p Enter Esc Esc";
  for (const Damage& d : cases) {
    Sounding snd;
    if (d.header) d.header(snd);
    snd.add_set(25000, 4);
    snd.add_set(26000, 2);
    auto bytes = snd.bytes();
    if (d.cut) d.cut(bytes);
    Session s;
    write_bytes(s.data_path("a.snd"), bytes);
    const int status = s.run(keys);
    EXPECT_TRUE(status == 0 || status == 3) << d.name << ": status " << status << "\n"
                                            << s.errors();
  }
}

}  // namespace
}  // namespace pvtest
