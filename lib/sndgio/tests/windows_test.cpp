// Tests of the numbered text windows: opening codes and their order, frames and titles,
// selection and cursors, clearing, closing and the formatted output's buffer limits.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx.h"
#include "platform/screen.h"
#include "sndgio.h"

namespace {

using snd::winspec;

std::string screen_row(int row, int c1, int c2) {  // from 1, inclusive
  std::string s;
  for (int c = c1; c <= c2; ++c) s += char(platform::screen().cell(row - 1, c - 1).ch);
  return s;
}

winspec window_desc(int16_t top, int16_t left, int16_t bottom, int16_t right,
                    const char* title = "", int16_t frame = 15, int32_t bk = 1) {
  return {top, left, bottom, right, frame, 7, bk, title};
}

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::setvideomode(gfx::kDefaultMode);
    snd::wcloseall();
  }
};

TEST_F(Windows, OpeningCodesComeInTheirOrder) {
  struct Case {
    winspec w;
    int16_t code;
  } cases[] = {
      {window_desc(0, 0, 0, 0, nullptr), -10},   {window_desc(1, 0, 0, 0, nullptr), -11},
      {window_desc(1, 1, 0, 0, nullptr), -12},   {window_desc(1, 1, 1, 0, nullptr), -13},
      {window_desc(1, 1, 26, 81, nullptr), -16}, {window_desc(1, 1, 26, 81), -14},
      {window_desc(1, 1, 25, 81), -15},          {window_desc(1, 1, 25, 80), 7},
  };
  for (const Case& c : cases) EXPECT_EQ(snd::wopen(7, &c.w), c.code) << c.code;
  EXPECT_EQ(snd::wopen(7, nullptr), -2);
}

TEST_F(Windows, FailedOpenChangesNothing) {
  winspec a = window_desc(2, 2, 6, 30, "A");
  ASSERT_EQ(snd::wopen(1, &a), 1);
  snd::wprintf("ab");
  winspec bad = window_desc(20, 2, 26, 30, "B");
  EXPECT_EQ(snd::wopen(2, &bad), -14);
  EXPECT_EQ(snd::wcurrent(), 1);
  EXPECT_EQ(snd::wselect(2), -2);
  snd::wprintf("c");
  EXPECT_EQ(screen_row(3, 3, 5), "abc");
}

TEST_F(Windows, FrameAndNoFrame) {
  winspec plain = window_desc(3, 5, 4, 12, "T", 1, 1);  // frame colour equals background: no frame
  ASSERT_EQ(snd::wopen(1, &plain), 1);
  snd::wprintf("hello");
  EXPECT_EQ(screen_row(3, 5, 9), "hello");
  winspec framed = window_desc(6, 5, 9, 12, "", 14, 1);
  ASSERT_EQ(snd::wopen(2, &framed), 2);
  snd::wprintf("x");
  EXPECT_EQ(screen_row(6, 5, 12), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(screen_row(7, 5, 7), "\xB3x ");
  EXPECT_EQ(screen_row(7, 12, 12), "\xB3");
  EXPECT_EQ(screen_row(9, 5, 12), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
  EXPECT_EQ(platform::screen().cell(5, 4).fg, 14);
  EXPECT_EQ(platform::screen().cell(6, 5).bg, 1);
}

TEST_F(Windows, TitleShownOnlyWhereItFits) {
  struct Case {
    int16_t left;
    const char* title;
    const char* top_row;
  } cases[] = {
      {1, "ABCDE", "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF"},
      {11, "ABCDE",
       "\xDA"
       "ABCDE"
       "\xC4\xBF"},
      {1, "ABCD",
       "\xDA"
       "ABCD"
       "\xC4\xC4\xBF"},
      {11, "ABCD",
       "\xDA"
       "ABCD"
       "\xC4\xC4\xBF"},
  };
  for (const Case& c : cases) {
    snd::wcloseall();
    winspec w = window_desc(2, c.left, 5, int16_t(c.left + 7), c.title);
    ASSERT_EQ(snd::wopen(3, &w), 3);
    EXPECT_EQ(screen_row(2, c.left, c.left + 7), c.top_row) << c.left << " " << c.title;
  }
}

TEST_F(Windows, EachWindowKeepsItsCursorAndWwprintKeepsTheCurrent) {
  winspec a = window_desc(1, 1, 5, 20, "", 7, 7), b = window_desc(10, 1, 14, 20, "", 7, 7);
  ASSERT_EQ(snd::wopen(1, &a), 1);
  snd::wprintf("one");
  ASSERT_EQ(snd::wopen(2, &b), 2);
  snd::wprintf("two");
  EXPECT_EQ(snd::wselect(2), 2);  // already current
  EXPECT_EQ(snd::wselect(1), 2);
  snd::wprintf("+");
  EXPECT_EQ(snd::wwprint(2, "%d", 42), 2);
  EXPECT_EQ(snd::wcurrent(), 1);
  snd::wprintf("!");
  EXPECT_EQ(screen_row(1, 1, 5), "one+!");
  EXPECT_EQ(screen_row(10, 1, 5), "two42");
  EXPECT_EQ(snd::wselect(0), -1);
  EXPECT_EQ(snd::wselect(9), -2);
  EXPECT_EQ(snd::wcurrent(), 1);
}

TEST_F(Windows, ClearingAndClosing) {
  winspec a = window_desc(1, 1, 3, 10, "", 7, 7), b = window_desc(5, 1, 7, 10, "", 7, 7);
  snd::wopen(1, &a);
  snd::wprintf("aaa");
  snd::wopen(2, &b);
  snd::wprintf("bbb");
  EXPECT_EQ(snd::wclear(1), 1);
  EXPECT_EQ(screen_row(1, 1, 3), "   ");
  EXPECT_EQ(snd::wcurrent(), 2);
  snd::wprintf("!");
  EXPECT_EQ(screen_row(5, 1, 4), "bbb!");
  EXPECT_EQ(snd::wclear(0), 2);
  EXPECT_EQ(screen_row(5, 1, 4), "    ");
  EXPECT_EQ(snd::wclear(8), -2);
  snd::wcloseall();
  EXPECT_EQ(snd::wcurrent(), 0);
  EXPECT_EQ(screen_row(1, 1, 1), " ");  // the screen is not touched... beyond what was there
  // With no window open, clearing clears the platform's present text window.
  gfx::settextwindow(20, 1, 20, 80);
  gfx::outtext("left over");
  EXPECT_EQ(snd::wclear(0), 0);
  EXPECT_EQ(screen_row(20, 1, 9), "         ");
  EXPECT_EQ(snd::wopen(4, &a), 4);
  EXPECT_EQ(snd::wselect(1), -2);  // a new list
}

TEST_F(Windows, OutputIsCutToTheWindowAndToTheBuffer) {
  winspec w = window_desc(1, 1, 4, 12, "", 7, 7);
  snd::wopen(1, &w);
  EXPECT_EQ(snd::wprintf("%s\n", "a line longer than the window"), 30);
  EXPECT_EQ(screen_row(1, 1, 13), "a line longe ");
  EXPECT_EQ(screen_row(2, 1, 1), " ");
  // A short format whose output exceeds 255 characters is cut to 255.
  const std::string big(1000, 'x');
  EXPECT_EQ(snd::wprintf("%s", big.c_str()), 255);
  // A format of 300 characters or more gets a buffer of five times its length.
  const std::string fmt(296, 'y');
  EXPECT_EQ(snd::wprintf((fmt + "%s").c_str(), big.c_str()), 1296);
  EXPECT_EQ(snd::wprintf((fmt + "%s%s").c_str(), big.c_str(), big.c_str()), 1499);
}

}  // namespace
