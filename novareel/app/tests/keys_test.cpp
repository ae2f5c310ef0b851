// The key dispatch: every setting key's message, colour and bounds, the display-mode toggle,
// unbound keys, the directory key, and keys that must leave things as they are.
#include <string>

#include "session.h"

namespace nr::testing {
namespace {

using Keys = Session;

std::string times(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key + " ";
  return s;
}

TEST_F(Keys, SettingsKeysKeepTheirBounds) {
  write_data("A.DAT", sounding());
  struct Case {
    std::string keys;
    std::string message;
  } cases[] = {
      {"Del", "File List jump step set to 9."},
      {times("Del", 10), "File List jump step set to 1."},
      {"Ins", "File List jump step set to 11."},
      {times("Ins", 11), "File List jump step set to 20."},
      {"PgDn", "Display delay set to 0."},
      {times("PgUp", 3), "Display delay set to 3."},
      {times("PgUp", 3) + "PgDn", "Display delay set to 2."},
      {"End", "Movie delay set to 900."},
      {times("End", 11), "Movie delay set to 0."},
      {"Home", "Movie delay set to 1100."},
      {times("Home", 311), "Movie delay set to 32000."},
      {"F3", "Display mode set to Spotgrid"},
      {"F3 F3", "Display mode set to Ionogram"},
      {"a", "Invalid Key Input"},
      {"C-a", "Invalid Key Input"},
  };
  // Each case starts from the start values, in a program of its own.
  for (const Case& c : cases) {
    const Outcome r = run("Enter Enter " + c.keys + text("after") + shot("after") + "Esc y");
    EXPECT_EQ(r.status, 2) << c.keys << r.err;
    EXPECT_EQ(message("after"), c.message) << c.keys;
    const bool invalid = c.message == "Invalid Key Input";
    EXPECT_GT(message_pixels("after", invalid ? kLightRed : kGreen), 50) << c.keys;
  }
}

TEST_F(Keys, SettingsLastTheRunAndDirectoryKeyAsksAgain) {
  write_data("A.DAT", sounding());
  const Outcome r =
      run("Enter Enter Ins Ins F8" + text("prompt") + "Enter Enter Ins" + text("after") + "Esc y");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(rows("prompt").at(6).find(" Data directory ? > " + data_.string() + "/"),
            std::string::npos);
  EXPECT_EQ(message("after"), "File List jump step set to 13.");
}

TEST_F(Keys, RedrawDoesNotReadTheFileAgain) {
  write_data("A.DAT", sounding());
  write_data("B.DAT", sounding());
  const Outcome r =
      run("Enter Enter" + text("first") + "PgDn S-F7" + text("redraw") + "F3 PgDn F3" +
          text("modes") + "Down" + text("next") + "Up" + text("back") + "Esc y");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(message("first"), "Reading A.DAT");
  EXPECT_EQ(message("redraw"), "Display delay set to 0.");
  EXPECT_EQ(message("modes"), "Display mode set to Ionogram");
  EXPECT_EQ(message("next"), "Reading B.DAT");
  EXPECT_EQ(message("back"), "Reading A.DAT");
}

TEST_F(Keys, KeysOfTheOtherDisplayDoNothing) {
  write_data("A.DAT", sounding());
  // With the ionogram the map's keys change nothing and show nothing; likewise F11 with the map.
  for (const std::string k : {"S-F1", "S-F2", "S-F3", "S-F4", "S-F5", "S-F6", "F12"}) {
    const Outcome r = run("Enter Enter PgDn " + k + text("after") + "Esc y");
    EXPECT_EQ(r.status, 2) << k << r.err;
    EXPECT_EQ(message("after"), "Display delay set to 0.") << k;
  }
  const Outcome r = run("Enter Enter F3 PgDn F11" + text("after") + "Esc y");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(message("after"), "Display delay set to 0.");
}

TEST_F(Keys, ZoomWithoutAMouse) {
  write_data("A.DAT", sounding());
  const Outcome r = run("Enter Enter F9" + text("zoom") + shot("zoom") + "Esc y", {"SNDMOUSE=0"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(message("zoom"), "Zoom mode requires mouse for operation.");
  EXPECT_GT(message_pixels("zoom", kRed), 50);
}

}  // namespace
}  // namespace nr::testing
