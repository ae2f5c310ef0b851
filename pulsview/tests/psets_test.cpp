// End-to-end tests of the pulse-set pages: the chooser's defaults, polar switch and refusals,
// and the echo screens with two and four receivers.
#include <gtest/gtest.h>

#include "fixture.h"
#include "session.h"

namespace pvtest {
namespace {

const std::string kOpen = "Enter Enter ";

// Screen row of row r of the echo window's text area (50-row screen).
int echo_row(int r) {
  return r + 11;
}

// The title bar's text row.
std::string bar(const Screen& s) {
  std::string r = s.at(2, 2, 78);
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

Sounding twelve_sets() {
  Sounding snd;
  for (int k = 0; k < 12; ++k) snd.add_set(25000 + 100 * k, 1);
  return snd;
}

TEST(Chooser, EnterWalksThroughEveryPulseSet) {
  Session s;
  twelve_sets().write(s.data_path("a.snd"));
  std::string keys = kOpen + "F1 " + s.dump("q");
  for (int k = 0; k <= 12; ++k) keys += " Enter " + s.dump("k" + std::to_string(k));
  EXPECT_EQ(s.run(keys), 3);
  EXPECT_TRUE(bar(s.screen("q"))
                  .find("<ESC> back to main display  <p> polar on/off  Choose "
                        "pulse set(0..11)>0") != std::string::npos)
      << bar(s.screen("q"));
  for (int k = 0; k <= 12; ++k) {
    const Screen sc = s.screen("k" + std::to_string(k));
    const int shown = k % 12;
    EXPECT_EQ(sc.page(2, 38, 3),
              std::to_string(shown) + std::string(3 - std::to_string(shown).size(), ' '))
        << "step " << k;
    const std::string next = std::to_string((shown + 1) % 12);
    EXPECT_TRUE(bar(sc).ends_with("(0..11)>" + next)) << bar(sc);
  }
}

TEST(Chooser, PolarSwitchAndRefusedNumbers) {
  Session s;
  twelve_sets().write(s.data_path("a.snd"));
  const std::string keys = kOpen + "F1 p Enter " + s.dump("p0") + " 5 Enter " + s.dump("s5") +
                           " p Enter " + s.dump("p5") + " \"P7\" Enter " + s.dump("P7") +
                           " \"12\" Enter " + s.dump("big") + " \"-1\" Enter " + s.dump("neg") +
                           " Esc " + s.dump("back");
  EXPECT_EQ(s.run(keys), 3);
  // "p" at the first question shows pulse set 0, with polar rows off now.
  EXPECT_EQ(s.screen("p0").page(2, 38, 2), "0 ");
  EXPECT_FALSE(s.screen("p0").contains("Rx 0"));
  // Set 5 in the same mode, then again with polar on after "p", then off after "P7".
  EXPECT_EQ(s.screen("s5").page(2, 38, 2), "5 ");
  EXPECT_FALSE(s.screen("s5").contains("Rx 0"));
  EXPECT_EQ(s.screen("p5").page(2, 38, 2), "5 ");
  EXPECT_TRUE(s.screen("p5").contains("Rx 0"));
  EXPECT_EQ(s.screen("P7").page(2, 38, 2), "5 ");
  EXPECT_FALSE(s.screen("P7").contains("Rx 0"));
  // A number too large (or negative) is refused and offered again.
  EXPECT_TRUE(bar(s.screen("big")).ends_with("(0..11)>12")) << bar(s.screen("big"));
  EXPECT_FALSE(s.screen("big").contains("PCT Length"));
  EXPECT_TRUE(bar(s.screen("neg")).ends_with("(0..11)>65535")) << bar(s.screen("neg"));
  // Esc goes back to the page loop.
  EXPECT_TRUE(bar(s.screen("back")).find("<F1> Pulses") != std::string::npos);
}

TEST(Chooser, NoPulseSets) {
  Session s;
  Sounding().write(s.data_path("a.snd"));
  EXPECT_EQ(s.run(kOpen + "F1 " + s.dump("none") + " x " + s.dump("after")), 3);
  EXPECT_EQ(s.screen("none").page(1, 1, 45), " No pulse sets with echoes.   Hit any key ...");
  EXPECT_EQ(s.screen("after").page(2, 2, 9), "Created :");
}

TEST(EchoScreens, TwoReceiversWithPolarRows) {
  Sounding snd;
  snd.sct.delta_freq = {0, 500, 0, 0, 0, 0, 0, 0};
  auto& ps = snd.add_set(25000, 2);
  //                 bin  X0  Y0  X1  Y1 | X0  Y0  X1  Y1
  ps.echoes[0] = {101, 1, 1, -1, -1, -1, -1, 1, 1};
  ps.echoes[1] = {102, -1, 1, -1, -1, 0, 0, 3, 4};
  Session s;
  snd.write(s.data_path("a.snd"));
  EXPECT_EQ(s.run(kOpen + "F1 Enter " + s.dump("e")), 3);
  const Screen e = s.screen("e");
  EXPECT_EQ(e.page(2, 1, 58), " PCT Length :  58    bytes   Index : 0         Tik : 1,000");
  EXPECT_EQ(e.page(3, 1, 68),
            " Maximum rms amplitude : 300    Attenuation RF :  10 dB  IF :  20 dB");
  EXPECT_EQ(e.page(4, 1, 36), " Mean noise level : 7    Echoes : 2 ");
  EXPECT_EQ(e.page(6, 1, 46), "                    2,500,000 Hz  2,500,500 Hz");
  const std::vector<std::string> rows = {
      "",
      " Range Bin  X0             1            -1",
      "   101      Y0             1            -1",
      "            X1            -1             1",
      "            Y1            -1             1",
      "            δφ        180.00°      -180.00°",
      "          Rx 0      1@ 45.00°     1@-135.00°",
      "          Rx 1      1@-135.00°     1@ 45.00°",
      " Range Bin  X0            -1             0",
      "   102      Y0             1             0",
      "            X1            -1             3",
      "            Y1            -1             4",
      "            δφ        -90.00°       -53.13°",
      "          Rx 0      1@135.00°     0@  0.00°",
      "          Rx 1      1@-135.00°     5@ 53.13°",
  };
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string got = e.at(echo_row(static_cast<int>(r) + 1), 3, 76);
    while (!got.empty() && got.back() == ' ') got.pop_back();
    EXPECT_EQ(got, rows[r]) << "echo row " << r + 1;
  }
}

Sounding four_receivers(int echoes) {
  Sounding snd;
  snd.sct.scenarios[0].n_adcs = 8;
  snd.sct.scenarios[1].n_adcs = 8;
  snd.sct.n_receivers = 4;
  auto& ps = snd.add_set(25000, echoes);
  // Pulse 0 of the first echo: receivers 2 and 3 opposite each other.
  ps.echoes[0] = {7, 1, 0, 1, 0, 1, 1, -1, -1, 2, 2, 2, 2, 2, 2, 2, 2};
  return snd;
}

void expect_echo_rows(const Screen& s, const std::vector<std::string>& rows) {
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string got = s.at(echo_row(static_cast<int>(r) + 1), 3, 76);
    while (!got.empty() && got.back() == ' ') got.pop_back();
    EXPECT_EQ(got, rows[r]) << "echo row " << r + 1;
  }
}

TEST(EchoScreens, FourReceiversWithPolarRows) {
  Session s;
  four_receivers(1).write(s.data_path("a.snd"));
  EXPECT_EQ(s.run(kOpen + "F1 Enter " + s.dump("e")), 3);
  expect_echo_rows(s.screen("e"), {
                                      "",
                                      " Range Bin  X0             1             2",
                                      "     7      Y0             0             2",
                                      "            X1             1             2",
                                      "            Y1             0             2",
                                      "            X2             1             2",
                                      "            Y2             1             2",
                                      "            X3            -1             2",
                                      "            Y3            -1             2",
                                      "            δφ          0.00°         0.00°",
                                      "           δφ²       180.00°         0.00°",
                                      "          Rx 0      1@  0.00°     3@ 45.00°",
                                      "          Rx 1      1@  0.00°     3@ 45.00°",
                                      "          Rx 2      1@ 45.00°     3@ 45.00°",
                                      "          Rx 3      1@-135.00°     3@ 45.00°",
                                      "",
                                  });
}

TEST(EchoScreens, EightAdcsShowThreeEchoesAScreen) {
  Session s;
  four_receivers(5).write(s.data_path("a.snd"));
  // "p" first: polar off, so three echoes of ten rows fill a screen.
  EXPECT_EQ(s.run(kOpen + "F1 p Enter " + s.dump("first") + " x " + s.dump("second")), 3);
  const Screen first = s.screen("first");
  for (int r : {2, 12, 22})
    EXPECT_TRUE(first.row(echo_row(r)).find("Range Bin") != std::string::npos) << r;
  EXPECT_EQ(first.row(echo_row(32)), first.row(echo_row(36)));
  EXPECT_TRUE(first.row(echo_row(32)).find("Range") == std::string::npos);
  // The key shows echoes 4 and 5, then the chooser asks again without waiting.
  const Screen second = s.screen("second");
  EXPECT_TRUE(second.row(echo_row(3)).find("   103      Y0") != std::string::npos)
      << second.row(echo_row(3));
  EXPECT_TRUE(second.row(echo_row(13)).find("   104      Y0") != std::string::npos);
  EXPECT_TRUE(second.row(echo_row(22)).find("Range Bin") == std::string::npos);
  EXPECT_TRUE(bar(second).ends_with("Choose pulse set(0..0)>0")) << bar(second);
}

TEST(EchoScreens, PolarPagesShowEveryEchoWhole) {
  Sounding snd;
  snd.add_set(25000, 12);
  Session s;
  snd.write(s.data_path("a.snd"));
  EXPECT_EQ(s.run(kOpen + "F1 Enter " + s.dump("first") + " x " + s.dump("second") + " x " +
                  s.dump("third")),
            3);
  // Seven rows an echo with the polar rows: five echoes a page, each from its range-bin row to
  // its last polar row, the first page's first echo included.
  struct Page {
    const char* dump;
    int first_bin, echoes;
  };
  for (const Page& p : {Page{"first", 100, 5}, Page{"second", 105, 5}, Page{"third", 110, 2}}) {
    const Screen sc = s.screen(p.dump);
    for (int i = 0; i < p.echoes; ++i) {
      const int top = 2 + 7 * i;
      EXPECT_TRUE(sc.row(echo_row(top)).find("Range Bin  X0") != std::string::npos)
          << p.dump << " echo " << i << ": " << sc.row(echo_row(top));
      EXPECT_TRUE(sc.row(echo_row(top + 1)).find(std::to_string(p.first_bin + i) + "      Y0") !=
                  std::string::npos)
          << p.dump << " echo " << i << ": " << sc.row(echo_row(top + 1));
      EXPECT_TRUE(sc.row(echo_row(top + 6)).find("Rx 1") != std::string::npos)
          << p.dump << " echo " << i;
    }
    EXPECT_TRUE(sc.row(echo_row(2 + 7 * p.echoes)).find("Range Bin") == std::string::npos)
        << p.dump;
  }
}

}  // namespace
}  // namespace pvtest
