// The print keys end to end on a drawn screen: the bytes each dump sends, the small prints'
// placement, stopping with Esc, printer problems and their messages; the setup sequences.
#include "print.h"

#include <cstdlib>
#include <cstring>

#include "pcl_rules.h"
#include "platform/dos.h"
#include "platform/gfx.h"
#include "platform/printer_port.h"
#include "platform/screen.h"
#include "print_fixture.h"
#include "print_state.h"
#include "viewer.h"

namespace print_test {
namespace {

using namespace print_rules;

class Print : public PrintFixture {
 protected:
  ScreenColours screen() const {
    return [this](int x, int y) { return expected_colour(x, y); };
  }
};

// Compares long byte strings by their first difference.
void expect_bytes(const std::string& got, const std::string& want) {
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  EXPECT_TRUE(i == got.size() && i == want.size()) << "first difference at byte " << i << " of "
                                                   << got.size() << " (want " << want.size() << ")";
}

TEST_F(Print, HalfSizeAndFullPageDumpsSendTheRulesBytes) {
  const struct {
    uint16_t key;
    bool mouse;
    bool through_command;  // LPT1 "|command" writing the file, else the file itself
    std::string (*expected)(const ScreenColours&);
  } cases[] = {
      {nr::key::kF5, true, false, half_size_print},  {nr::key::kF6, true, false, full_page_print},
      {nr::key::kF6, false, false, full_page_print},  // no legend: only the message window
      {nr::key::kF5, true, true, half_size_print},   {nr::key::kF6, true, true, full_page_print},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << std::hex << c.key << " mouse " << c.mouse
                                    << " command " << c.through_command);
    start("", c.mouse);
    const std::string command = "|cat >'" + printer_file_.string() + "'";
    ::setenv("LPT1", c.through_command ? command.c_str() : printer_file_.c_str(), 1);
    draw_pattern();
    EXPECT_EQ(press(c.key), nr::EV_REDRAW_ALL);
    expect_bytes(printed(), c.expected(screen()));
    TearDown();
  }
}

TEST_F(Print, SmallPrintsAlternateLeftAndRight) {
  start("");
  draw_pattern();
  // The first of a run goes to the left (run on its own, this test makes the first three).
  const bool left = next_small_print_at_left();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(press(nr::key::kF7), nr::EV_REDRAW_ALL);
  // The three share one print: left, right beside it, left again below.
  expect_bytes(printed(), small_print(screen(), left) + small_print(screen(), !left) +
                              small_print(screen(), left));
  EXPECT_EQ(message_text().find("Printer"), std::string::npos) << message_text();
}

// Esc stops a print after a plane without ending the raster; the small print still sends its
// closing resolution.
TEST_F(Print, EscStopsAPrintWithoutEndingTheRaster) {
  const struct {
    uint16_t key;
    const char* plane;  // the sequence before each plane's data
    size_t plane_bytes;
    const char* closing;  // what follows the last plane sent
  } cases[] = {
      {nr::key::kF6, "\033*b180V", 180, ""},
      {nr::key::kF7, "\033*b80V", 80, "\033*t90R"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << std::hex << c.key);
    start("wait(40) Esc x");
    draw_pattern();
    const std::string whole = c.key == nr::key::kF6
                                  ? full_page_print(screen())
                                  : small_print(screen(), next_small_print_at_left());
    EXPECT_EQ(press(c.key), nr::EV_REDRAW_ALL);
    dos::printer_close();
    std::string got = printed();
    ASSERT_LT(got.size(), whole.size() / 10);
    ASSERT_EQ(got.substr(got.size() - std::strlen(c.closing)), c.closing);
    got.resize(got.size() - std::strlen(c.closing));
    expect_bytes(got, whole.substr(0, got.size()));
    EXPECT_EQ(got.find("\033*r0B"), std::string::npos);
    const size_t plane = got.rfind(c.plane);
    ASSERT_NE(plane, std::string::npos);
    EXPECT_EQ(got.size(), plane + std::strlen(c.plane) + c.plane_bytes);
    EXPECT_NE(message_text().find("Printing aborted at user request.\nPress any Key....."),
              std::string::npos)
        << message_text();
    TearDown();
  }
}

TEST_F(Print, OtherKeysDuringAPrintAreDiscarded) {
  start("a F1 b x");
  draw_pattern();
  EXPECT_EQ(press(nr::key::kF5), nr::EV_REDRAW_ALL);
  expect_bytes(printed(), half_size_print(screen()));
  EXPECT_FALSE(dos::kbhit());
}

// A printer that is not ready sends nothing and shows its message, then waits for a key.
TEST_F(Print, PrinterProblemsAreReported) {
  const struct {
    const char* lpt1;  // nullptr: unset
    const char* message;
  } cases[] = {
      {nullptr, "Printer Timed Out."},
      {"/nonexistent-directory/print.pcl", "Printer Timed Out."},
      {"/dev/full", "Printer Out of Paper."},  // fails once the first bytes go out
      {"|exit 3", "Printer Out of Paper."},    // a command that fails: I/O error
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lpt1 ? c.lpt1 : "LPT1 unset");
    for (uint16_t key : {nr::key::kF5, nr::key::kF6, nr::key::kF7}) {
      start("wait(100000) x");  // the key comes after any print, for the key prompt
      if (c.lpt1)
        ::setenv("LPT1", c.lpt1, 1);
      else
        ::unsetenv("LPT1");
      draw_pattern();
      EXPECT_EQ(press(key), nr::EV_REDRAW_ALL);
      EXPECT_NE(message_text().find(std::string(c.message) + "\nPress any Key....."),
                std::string::npos)
          << message_text();
      EXPECT_FALSE(dos::kbhit());  // the key prompt took its key
      TearDown();
      SetUp();
    }
  }
}

TEST(PrinterMessages, ByResult) {
  const struct {
    int16_t result;
    const char* message;
  } cases[] = {
      {1000, "Printer setup parameter out of range."},
      {1001, "Printer setup function invalid."},
      {2000, "Invalid screen dump function."},
      {2001, "Invalid video mode to dump screen."},
      {2002, "Memory Allocation Error in print routines"},
      {2007, "Printing aborted at user request."},
      {0x01, "Printer Timed Out."},
      {0x39, "Printer Timed Out."},  // time-out wins over everything else
      {0x08, "Printer Out of Paper."},
      {0x20, "Printer Out of Paper."},
      {0x30, "Printer Out of Paper."},
      {0x10, "Printer Error."},  // not selected
      {0x02, "Printer Error."},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(nr::printer_message_text(c.result), c.message) << c.result;
}

// The BIOS status byte as the user reads it: ready is silent, a printer switched off line
// (not selected) is an error, a time-out wins over everything else.
TEST(PrinterMessages, ByBiosStatus) {
  const struct {
    int bios;
    int16_t reduced;
    const char* message;  // nullptr: ready
  } cases[] = {
      {0x90, 0, nullptr},
      {0xD0, 0, nullptr},  // acknowledge
      {0x80, 0x10, "Printer Error."},
      {0x00, 0x10, "Printer Error."},
      {0x01, 0x11, "Printer Timed Out."},
      {0x39, 0x29, "Printer Timed Out."},
      {0x98, 0x08, "Printer Out of Paper."},
      {0xB0, 0x20, "Printer Out of Paper."},
      {0xA0, 0x30, "Printer Out of Paper."},
  };
  for (const auto& c : cases) {
    const int16_t reduced = nr::printing::reduce_status(c.bios);
    EXPECT_EQ(reduced, c.reduced) << std::hex << c.bios;
    if (c.message) {
      EXPECT_STREQ(nr::printer_message_text(reduced), c.message) << std::hex << c.bios;
    }
  }
}

class Setup : public PrintFixture {};

TEST_F(Setup, SequencesAndValueRanges) {
  const struct {
    int16_t function;
    int value;
    int16_t result;
    const char* bytes;
  } cases[] = {
      {1002, 0, 0, "\033*r0S"},
      {1002, 1440, 0, "\033*r1440S"},
      {1002, -1, 1000, ""},
      {1006, 90, 0, "\033*t90R"},
      {1006, 180, 0, "\033*t180R"},
      {1006, 100, 1000, ""},
      {1006, 89, 1000, ""},
      {1007, 1, 0, "\033*r1U"},
      {1007, 4, 0, "\033*r4U"},
      {1007, 0, 1000, ""},
      {1007, 5, 1000, ""},
      {1008, 0, 0, "\033*r0A"},
      {1008, 1, 0, "\033*r1A"},
      {1008, 2, 1000, ""},
      {1009, 7, 0, "\033*r0B"},
      {1009, -3, 0, "\033*r0B"},
      {1010, 80, 0, "\033*b80V"},
      {1010, -1, 1000, ""},
      {1011, 0, 0, "\033*b0W"},
      {1019, 0, 0, "\033&a0H"},
      {1019, 5759, 0, "\033&a5759H"},
      {1019, 5760, 1000, ""},
      {1022, 32, 0, "\033&a+32V"},
      {1022, 0, 0, "\033&a+0V"},
      {1022, -8639, 0, "\033&a-8639V"},
      {1022, 8640, 1000, ""},
      {1022, -8640, 1000, ""},
      {1003, 0, 1001, ""},
      {2003, 0, 1001, ""},
  };
  start("");
  std::string want;
  for (const auto& c : cases) {
    EXPECT_EQ(nr::printer_setup(c.function, c.value), c.result) << c.function << " " << c.value;
    want += c.bytes;
  }
  dos::printer_close();
  EXPECT_EQ(printed(), want);
}

TEST_F(Setup, PaletteBecomesCurrentUnlessEightColour) {
  start("");
  nr::PrinterPalette mine{};
  for (int i = 0; i < 16; ++i) mine[size_t(i)] = {int16_t(i), int16_t(2 * i), int16_t(90 - i)};
  Palette expected{};
  for (int i = 0; i < 16; ++i) expected[size_t(i)] = {i, 2 * i, 90 - i};
  EXPECT_EQ(nr::send_palette(print_test::viewer().print, mine), 0);
  mine[0] = {1, 1, 1};  // the module keeps its own copy
  EXPECT_EQ(nr::send_palette(print_test::viewer().print, nr::kEightColourPalette), 0);
  draw_pattern();
  EXPECT_EQ(nr::screen_dump(print_test::viewer().print, nr::kDumpHalfSize), 0);
  dos::printer_close();
  const auto colours = [](int x, int y) { return int(platform::screen().pixels[y * 640 + x]); };
  expect_bytes(printed(), palette(expected, 4) + palette(kEightColour, 3) + "\033*t90R\033&a320H" +
                              palette(expected, 4) + plain_raster(colours, nullptr));
}

TEST_F(Setup, DumpsNeedTheGraphicsModeAndAKnownFunction) {
  start("");
  EXPECT_EQ(nr::screen_dump(print_test::viewer().print, 2004), nr::kDumpFunctionInvalid);
  gfx::setvideomode(gfx::kTextC80);
  for (int16_t f : {nr::kDumpHalfSize, nr::kDumpSmall, nr::kDumpFullPage, int16_t(2004)})
    EXPECT_EQ(nr::screen_dump(print_test::viewer().print, f), nr::kDumpVideoModeInvalid) << f;
  dos::printer_close();
  EXPECT_EQ(printed(), "");
}

}  // namespace
}  // namespace print_test
