// Terminal frames: the escape sequences are played on a small terminal emulator and the result
// compared with the screen, for full and incremental frames, colours and the cursor.
#include "terminal_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "terminal_presenter.h"

namespace platform {
namespace {

constexpr Rgb6 kVga[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                           {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                           {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                           {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

Screen text_screen(int rows) {
  Screen s;
  s.text_rows = rows;
  s.cells.assign(static_cast<size_t>(rows) * kTextColumns, Cell{});
  std::copy(std::begin(kVga), std::end(kVga), s.palette.begin());
  return s;
}

void put(Screen& s, int row, int col, const char* text, uint8_t fg = 7, uint8_t bg = 0,
         bool blink = false) {
  for (int i = 0; text[i]; ++i)
    s.cells[row * kTextColumns + col + i] = Cell{static_cast<uint8_t>(text[i]), fg, bg, blink};
}

// Just enough of an xterm to check the frames: cursor moves, clear, SGR, cursor visibility,
// UTF-8 text with the deferred wrap at the last column, and the VT100 line-drawing set through
// ESC ( 0 and ESC ( B, or through SO and SI after ESC ) 0.
struct Emulator {
  struct Cell {
    char32_t ch = ' ';
    std::string sgr;
    bool operator==(const Cell&) const = default;
  };
  int rows, cols;
  std::vector<Cell> grid;
  int row = 0, col = 0;
  bool cursor_visible = true;
  std::string sgr;
  int writes_past_edge = 0;
  bool g0_lines = false, g1_lines = false, shifted = false;
  std::vector<std::string> sgrs;  // every SGR parameter list sent

  Emulator(int r, int c) : rows(r), cols(c), grid(static_cast<size_t>(r) * c) {}
  static char32_t line_drawing(char32_t ch) {
    const std::u32string from = U"qxlkmjtuvwn", to = U"─│┌┐└┘├┤┴┬┼";
    const size_t i = from.find(ch);
    return i == std::u32string::npos ? ch : to[i];
  }
  std::u32string row_text(int r, int c, int n) {
    std::u32string out;
    for (int i = 0; i < n; ++i) out += at(r, c + i).ch;
    return out;
  }
  Cell& at(int r, int c) { return grid[static_cast<size_t>(r) * cols + c]; }

  void play(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      if (bytes[i] == 0x0E || bytes[i] == 0x0F) {
        shifted = bytes[i++] == 0x0E;
        continue;
      }
      if (bytes[i] == '\033' && i + 2 < bytes.size() &&
          (bytes[i + 1] == '(' || bytes[i + 1] == ')')) {
        (bytes[i + 1] == '(' ? g0_lines : g1_lines) = bytes[i + 2] == '0';
        i += 3;
        continue;
      }
      if (bytes[i] == '\033') {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[');
        size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
        ASSERT_LT(j, bytes.size());
        const std::string params = bytes.substr(i + 2, j - i - 2);
        const char final = bytes[j];
        if (final == 'H') {
          int r = 1, c = 1;
          std::sscanf(params.c_str(), "%d;%d", &r, &c);
          row = r - 1;
          col = c - 1;
          EXPECT_TRUE(row >= 0 && row < rows && col >= 0 && col < cols) << "move " << params;
        } else if (final == 'J') {
          for (Cell& c : grid) c = Cell{};
        } else if (final == 'm') {
          sgr = params == "0" ? "" : params;
          sgrs.push_back(params);
        } else if (params == "?25") {
          cursor_visible = final == 'h';
        }
        i = j + 1;
        continue;
      }
      // One UTF-8 character.
      const auto b = static_cast<unsigned char>(bytes[i]);
      int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      char32_t ch = extra ? (b & (0x3F >> extra)) : b;
      for (int k = 1; k <= extra; ++k) ch = (ch << 6) | (bytes[i + k] & 0x3F);
      i += 1 + extra;
      if (shifted ? g1_lines : g0_lines) ch = line_drawing(ch);
      if (row < 0 || row >= rows || col < 0 || col >= cols) {
        ++writes_past_edge;
        continue;
      }
      at(row, col) = Cell{ch, sgr};
      ++col;
    }
  }
};

TEST(TerminalFrame, FirstFrameShowsTextInUtf8AndColours) {
  Screen s = text_screen(25);
  put(s, 0, 0, "Hello", 14, 1);
  put(s, 3, 78, "\xC9\xCD", 7, 0);      // box corner and line at the right edge
  put(s, 24, 79, "\xF8", 15, 4, true);  // degree sign in the last cell, blinking
  s.cursor_row = 5;
  s.cursor_col = 10;
  TerminalFrame frame(TerminalColours::Basic16, true);
  Emulator term(25, 80);
  term.play(frame.update(s, 25, 80));
  EXPECT_EQ(term.at(0, 0), (Emulator::Cell{U'H', "0;93;44"}));
  EXPECT_EQ(term.at(0, 4).ch, U'o');
  EXPECT_EQ(term.at(0, 5), (Emulator::Cell{U' ', "0;37;40"}));
  EXPECT_EQ(term.at(3, 78).ch, U'\u2554');
  EXPECT_EQ(term.at(3, 79).ch, U'\u2550');
  EXPECT_EQ(term.at(4, 0), (Emulator::Cell{U' ', "0;37;40"}));  // not shifted by a wrap
  EXPECT_EQ(term.at(24, 79), (Emulator::Cell{U'\u00b0', "0;5;97;41"}));
  EXPECT_EQ(term.writes_past_edge, 0);
  EXPECT_TRUE(term.cursor_visible);
  EXPECT_EQ(term.row, 5);
  EXPECT_EQ(term.col, 10);
}

TEST(TerminalFrame, LaterFramesSendOnlyChangesAndMatchAFullRedraw) {
  Screen s = text_screen(25);
  put(s, 2, 2, "first");
  TerminalFrame frame(TerminalColours::Basic16, true);
  Emulator term(25, 80);
  term.play(frame.update(s, 25, 80));
  EXPECT_EQ(frame.update(s, 25, 80), "");  // nothing changed

  put(s, 2, 2, "F");
  put(s, 10, 79, "x", 12, 2);
  s.palette[1] = Rgb6{42, 0, 0};  // blue becomes red
  put(s, 11, 0, "p", 1, 0);
  s.cursor_row = 11;
  s.cursor_col = 1;
  const std::string diff = frame.update(s, 25, 80);
  EXPECT_EQ(diff.find("\033[2J"), std::string::npos);
  EXPECT_LT(diff.size(), 120u);
  term.play(diff);

  TerminalFrame fresh(TerminalColours::Basic16, true);
  Emulator expected(25, 80);
  expected.play(fresh.update(s, 25, 80));
  EXPECT_EQ(term.grid, expected.grid);
  EXPECT_EQ(term.at(11, 0).sgr, "0;31;40");
  EXPECT_EQ(term.row, 11);
  EXPECT_EQ(term.col, 1);
  EXPECT_TRUE(term.cursor_visible);
}

TEST(TerminalFrame, TrueColourUsesThePaletteRgb) {
  Screen s = text_screen(25);
  put(s, 0, 0, "A", 14, 1);
  s.palette[1] = Rgb6{63, 32, 0};
  TerminalFrame frame(TerminalColours::TrueColour, true);
  Emulator term(25, 80);
  term.play(frame.update(s, 25, 80));
  EXPECT_EQ(term.at(0, 0).sgr, "0;38;2;255;255;85;48;2;255;130;0");
}

TEST(TerminalFrame, CursorHiddenByShapeOrSwitch) {
  Screen s = text_screen(25);
  TerminalFrame frame(TerminalColours::Basic16, true);
  Emulator term(25, 80);
  term.play(frame.update(s, 25, 80));
  EXPECT_TRUE(term.cursor_visible);
  s.cursor_shape = 0x2000;
  term.play(frame.update(s, 25, 80));
  EXPECT_FALSE(term.cursor_visible);
  s.cursor_shape = 0x0007;  // a block
  s.cursor_visible = false;
  term.play(frame.update(s, 25, 80));
  EXPECT_FALSE(term.cursor_visible);
  s.cursor_visible = true;
  const std::string shown = frame.update(s, 25, 80);
  EXPECT_NE(shown.find("\033[1 q"), std::string::npos);
  term.play(shown);
  EXPECT_TRUE(term.cursor_visible);
  // After the terminal was taken over (a stop, a resize) the shape is sent again.
  frame.invalidate();
  EXPECT_NE(frame.update(s, 25, 80).find("\033[1 q"), std::string::npos);
}

TEST(TerminalFrame, ScreenLargerThanTerminalOrDamagedIsCut) {
  Screen s = text_screen(50);
  put(s, 30, 0, "below");
  s.cursor_row = 40;
  TerminalFrame frame(TerminalColours::Basic16, false);
  Emulator term(25, 80);
  term.play(frame.update(s, 25, 80));
  EXPECT_EQ(term.writes_past_edge, 0);
  EXPECT_FALSE(term.cursor_visible);  // its row is off the terminal

  put(s, 0, 0, "\x82");  // e acute: no UTF-8 in this locale
  term.play(frame.update(s, 25, 80));
  EXPECT_EQ(term.at(0, 0).ch, U'e');

  s.cells.resize(10);  // fewer cells than rows x columns: nothing is read past them
  term.play(frame.update(s, 25, 80));
}

constexpr const char* kVt100Acsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

TEST(TerminalFrame, WithoutUtf8FramesUseTheLineDrawingSetAndSignsTheClosestAscii) {
  struct Case {
    const char* terminal;
    TerminalCharset charset;
    std::u32string top, middle, bottom;
  } cases[] = {
      {"xterm", {false, "", "\033(0", "\033(B", kVt100Acsc}, U"┌──┬┐", U"│quit│", U"└┴──┘"},
      {"vt100", {false, "\033(B\033)0", "\x0e", "\x0f", kVt100Acsc}, U"┌──┬┐", U"│quit│", U"└┴──┘"},
      {"no line drawing", {false, "", "", "", ""}, U"+-=++", U"|quit|", U"++--+"},
      {"line drawing without corners",
       {false, "", "\033(0", "\033(B", "qqxx"},
       U"+──++",
       U"│quit│",
       U"++──+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal);
    Screen s = text_screen(25);
    put(s, 0, 0, "\xDA\xC4\xCD\xD1\xBF");  // single and double lines, a tee
    put(s, 1, 0, "\xB3quit\xBA");          // letters that are lines in the drawing set
    put(s, 2, 0, "\xC8\xC1\xC4\xC4\xD9");
    put(s, 3, 0,
        "25\xF8"
        "C \xE6s \xEB\xED\xFD \xB0\xDB\xDF \x18\x1A \xF1\xF3\xF2");
    TerminalFrame frame(TerminalColours::Basic16, c.charset);
    Emulator term(25, 80);
    const std::string bytes = frame.update(s, 25, 80);
    EXPECT_EQ(std::count_if(bytes.begin(), bytes.end(), [](char b) { return b & 0x80; }), 0);
    term.play(bytes);
    EXPECT_EQ(term.row_text(0, 0, 5), c.top);
    EXPECT_EQ(term.row_text(1, 0, 6), c.middle);
    EXPECT_EQ(term.row_text(2, 0, 5), c.bottom);
    EXPECT_EQ(term.row_text(3, 0, 22), U"25oC us df2 ### ^> +<>");
    EXPECT_FALSE(term.shifted ? term.g1_lines : term.g0_lines);  // left in the normal set

    // Changed cells alone: a frame letter after plain text and plain text after a frame letter.
    put(s, 1, 1, "\xC4x");
    put(s, 1, 3, "\xB3");
    term.play(frame.update(s, 25, 80));
    const bool lines = c.charset.acsc.size() > 0;
    EXPECT_EQ(term.row_text(1, 0, 6), lines ? U"│─x│t│" : U"|-x|t|");
  }
}

TEST(TerminalFrame, MonochromeShowsBrightAsBoldAndHighlightsInReverse) {
  Screen s = text_screen(25);
  put(s, 0, 0, "Label", 2);
  put(s, 0, 6, "1234", 15);           // a value: bright white, no dim white on the screen
  put(s, 2, 0, "A.SND       ", 4);    // picker entries in red...
  put(s, 2, 12, "B.SND       ", 12);  // ...and the highlighted one in light red
  put(s, 5, 0, "Directory ? ", 2);
  put(s, 5, 12, "D:\\DATA", 10);         // the field being edited, in light green
  put(s, 7, 0, "Rx 0", 8);               // dark grey
  put(s, 8, 0, "WARNING", 12, 0, true);  // no red next to it
  put(s, 9, 0, "            ", 12);      // bright blanks alone are no highlight
  put(s, 11, 0, "Title", 15);            // bright white...
  put(s, 13, 0, "Mouse", 7);             // ...with white text not next to it
  put(s, 15, 40, "C.SND", 4);            // a picker of one column
  put(s, 16, 40, "D.SND", 12);
  put(s, 17, 40, "E.SND", 4);
  TerminalFrame frame(TerminalColours::Mono, true);
  Emulator term(25, 80);
  term.play(frame.update(s, 25, 80));
  for (const std::string& sgr : term.sgrs) {
    int n = 0;
    for (size_t i = 0; i <= sgr.size(); ++i) {
      if (i < sgr.size() && sgr[i] != ';') {
        n = n * 10 + (sgr[i] - '0');
        continue;
      }
      EXPECT_TRUE(n == 0 || n == 1 || n == 5 || n == 7) << "colour sequence " << sgr;
      n = 0;
    }
  }
  struct Expect {
    int row, col;
    const char* sgr;
  } expects[] = {
      {0, 0, ""},  {0, 6, "0;1"},    {2, 0, ""},        {2, 12, "0;1;7"}, {2, 23, "0;1;7"},
      {5, 0, ""},  {5, 12, "0;1;7"}, {7, 0, ""},        {8, 0, "0;5;1"},  {9, 0, "0;1"},
      {2, 24, ""}, {11, 0, "0;1"},   {16, 40, "0;1;7"}, {15, 40, ""},
  };
  for (const Expect& e : expects)
    EXPECT_EQ(term.at(e.row, e.col).sgr, e.sgr) << e.row << "," << e.col;

  // The highlight moves: the frame of the changes shows what a fresh frame shows.
  put(s, 2, 0, "A.SND       ", 12);
  put(s, 2, 12, "B.SND       ", 4);
  term.play(frame.update(s, 25, 80));
  TerminalFrame fresh(TerminalColours::Mono, true);
  Emulator expected(25, 80);
  expected.play(fresh.update(s, 25, 80));
  EXPECT_EQ(term.grid, expected.grid);
  EXPECT_EQ(term.at(2, 0).sgr, "0;1;7");
  EXPECT_EQ(term.at(2, 12).sgr, "");
}

TEST(TerminalFrame, NearestColourOfTheDefaultPaletteIsTheAnsiColour) {
  Screen s = text_screen(25);
  const int ansi_of_dos[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(nearest_terminal_colour(palette_rgb(s, i)), ansi_of_dos[i]) << "colour " << i;
  EXPECT_EQ(nearest_terminal_colour(0x100000), 0);
  EXPECT_EQ(nearest_terminal_colour(0xF0F0F0), 15);
}

TEST(TerminalSize, MessageSaysTheSizeWhatIsNeededAndHowMuchMore) {
  struct Case {
    int cols, rows;
    const char* message;
  } cases[] = {
      {80, 24, "the terminal has 80 x 24; pulsview needs at least 80 x 25: make it one row taller"},
      {79, 30,
       "the terminal has 79 x 30; pulsview needs at least 80 x 25: make it one column wider"},
      {70, 20,
       "the terminal has 70 x 20; pulsview needs at least 80 x 25: make it 10 columns wider and "
       "5 rows taller"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(terminal_size_message("pulsview", c.cols, c.rows), c.message);
}

}  // namespace
}  // namespace platform
