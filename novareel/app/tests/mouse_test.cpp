// The mouse: legend buttons, the gaps between them and clicks outside turning the legend page,
// the right button as Esc, and movie mode stopped by a key or a click but not by movement.
#include <string>

#include "session.h"

namespace nr::testing {
namespace {

using Mouse = Session;

// The legend: x 600 to 639, y 40 to 479 (rows 5 to 60 of 8 pixels); buttons of 43 rows, button
// k from y 41 + 43k to 41 + 43k + 41, then a one-row gap.
int button_y(int k) {
  return 41 + 43 * k + 20;
}
int gap_y(int k) {
  return 41 + 43 * k + 42;
}
std::string click(int x, int y) {
  return " click(" + std::to_string(x) + "," + std::to_string(y) + ") ";
}

void write_files(const Mouse& m) {
  m.write_data("F1.DAT", sounding(1, 1));
  m.write_data("F2.DAT", sounding(1, 1));
}

TEST_F(Mouse, LegendButtons) {
  write_files(*this);
  // Page 0: row 6 is Down, row 7 Up, row 2 F2 (nothing to show), row 1 F1 help.
  const Outcome r =
      run("Enter Enter" + click(620, button_y(5)) + text("down") + click(620, button_y(6)) +
          text("up") + click(620, button_y(0)) + text("help") + "Esc" + click(620, button_y(9)) +
          "PgUp" + text("redraw") + "Esc y");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(message("down"), "Reading F2.DAT");
  EXPECT_EQ(message("up"), "Reading F1.DAT");
  EXPECT_NE(row("help", 5).find("NOVAREEL Help"), std::string::npos);
  EXPECT_EQ(message("redraw"), "Display delay set to 1.");
}

TEST_F(Mouse, ClicksThatTurnTheLegendPage) {
  write_files(*this);
  // Row 4 of page 2 is the skip-list editor (F4); of pages 0 and 1 a map key that does nothing
  // with the ionogram.
  struct Case {
    std::string turn;
    const char* what;
  } cases[] = {
      {" Enter ", "Enter key"},
      {click(620, gap_y(0)), "gap below the first button"},
      {click(620, gap_y(4)), "gap below the fifth button"},
      {click(620, 475), "below the last button"},
      {click(300, 20), "the message window"},
      {click(620, 40), "the legend's outline"},
  };
  for (const Case& c : cases) {
    const Outcome once =
        run("Enter Enter" + c.turn + click(620, button_y(3)) + "PgUp" + text("once") + "Esc y");
    EXPECT_EQ(once.status, 2) << c.what << once.err;
    EXPECT_EQ(message("once"), "Display delay set to 1.") << c.what;
    const Outcome twice = run("Enter Enter" + c.turn + c.turn + click(620, button_y(3)) +
                              text("twice") + "Esc Esc y");
    EXPECT_EQ(twice.status, 2) << c.what << twice.err;
    EXPECT_EQ(row("twice", 5).substr(9), "File Extension Skip List") << c.what;
  }
}

TEST_F(Mouse, MovementAloneIsNoCommandAndTheRightButtonIsEsc) {
  write_files(*this);
  const Outcome r = run("Enter Enter PgUp move(620,100) move(300,300) move(10,10)" + text("moved") +
                        "rclick(300,300)" + text("question") + "y");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(message("moved"), "Display delay set to 1.");
  EXPECT_EQ(message("question"), "|Do you really want to exit? (Y/N)");
}

TEST_F(Mouse, MovieStopsAtAKeyOrAClickNotAtMovement) {
  for (int i = 1; i <= 9; ++i) write_data("M" + std::to_string(i) + ".DAT", sounding(1, 1));
  const std::string delay_zero = "End End End End End End End End End End ";
  struct Case {
    std::string stop;
    const char* what;
  } cases[] = {
      {"a", "a key"},
      {"F1", "an extended key"},
      {click(300, 300), "a left click"},
      {"rclick(300,300)", "a right click"},
  };
  for (const Case& c : cases) {
    const Outcome r = run("Enter Enter " + delay_zero + "F10 wait(20)" + text("running1") +
                          "move(300,300) wait(20)" + text("running2") + "wait(20) " + c.stop +
                          text("stopped") + shot("stopped") + "S-F7" + text("same") + "Esc y");
    EXPECT_EQ(r.status, 2) << c.what << r.err;
    const std::string m1 = message("running1"), m2 = message("running2");
    EXPECT_TRUE(m1.starts_with("Reading M")) << m1;
    EXPECT_TRUE(m2.starts_with("Reading M")) << c.what << ": " << m2;  // movement: still going
    EXPECT_NE(m1, m2) << c.what;
    EXPECT_EQ(message("stopped"), "Movie mode off.") << c.what;
    EXPECT_GT(message_pixels("stopped", kGreen), 50) << c.what;
    // The file on the screen is the current file: redrawing it reads nothing again.
    EXPECT_EQ(message("same"), "Movie mode off.") << c.what;
  }
}

TEST_F(Mouse, MovieWaitsItsDelay) {
  for (int i = 1; i <= 3; ++i) write_data("M" + std::to_string(i) + ".DAT", sounding(1, 1));
  // Delay 1000 ms: the second file comes after a second of the clock, not before.
  const Outcome r =
      run("Enter Enter F10 wait(900)" + text("early") + "wait(200)" + text("later") + "a Esc y");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(message("early"), "Reading M1.DAT");
  EXPECT_EQ(message("later"), "Reading M2.DAT");
}

}  // namespace
}  // namespace nr::testing
