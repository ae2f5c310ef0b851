// Start-up: the layout with and without a mouse, the font question and its fatal reports, the
// first directory prompt, the exit question, and the command-line options.
#include <string>

#include "session.h"

namespace nr::testing {
namespace {

using StartUp = Session;

const std::string kFrameTopLeft = "\u250c", kFrameTopRight = "\u2510";

// Column (from 1) of the first occurrence of a frame character in a row of the text dump.
int column_of(const std::string& row, const std::string& glyph) {
  int col = 1;
  for (std::size_t i = 0; i < row.size(); ++col) {
    if (row.compare(i, glyph.size(), glyph) == 0) return col;
    const unsigned char c = static_cast<unsigned char>(row[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  }
  return 0;
}

TEST_F(StartUp, LayoutWithAndWithoutTheMouse) {
  write_data("A.DAT", sounding());
  struct Case {
    const char* mouse;
    int list_right;  // right column of the file-selection window
    bool legend;
  } cases[] = {{"SNDMOUSE=1", 73, true}, {"SNDMOUSE=0", 79, false}};
  for (const Case& c : cases) {
    const Outcome r = run("Enter" + text("list") + "Enter" + shot("drawn") + "Esc y", {c.mouse});
    EXPECT_EQ(r.status, 2) << c.mouse << r.err;
    const std::string top = rows("list").at(5);  // row 6: the window's top frame line
    EXPECT_EQ(column_of(top, kFrameTopLeft), 2) << c.mouse;
    EXPECT_EQ(column_of(top, kFrameTopRight), c.list_right) << c.mouse;
    EXPECT_NE(rows("list").at(6).find("A.DAT"), std::string::npos);
    const Image img = read_png(dir_ / "drawn.png");
    ASSERT_EQ(img.width, 640);
    // The right part of the first legend button, clear of its label, is filled light blue.
    const int button_pixels = img.count(kLightBlue, 630, 45, 636, 78);
    if (c.legend) {
      EXPECT_EQ(button_pixels, 7 * 34) << c.mouse;
    } else {
      EXPECT_LT(button_pixels, 7 * 34 / 2) << c.mouse;
    }
  }
}

TEST_F(StartUp, FontQuestionWhenFontsIsUnset) {
  write_data("A.DAT", sounding());
  // The offered folder, and a folder typed without its trailing "/".
  const Outcome offered = run(text("question") + "Enter" + text("dir") + "Esc", {"FONTS="});
  EXPECT_EQ(offered.status, 2) << offered.err;
  EXPECT_EQ(row("question", 1), "No 'FONTS' enviroment variable set.");
  EXPECT_EQ(row("question", 3).rfind("Which directory is *.FON in ? > /usr/share/wine/fonts/", 0),
            0u)
      << row("question", 3);
  EXPECT_NE(rows("dir").at(6).find(" Data directory ? > "), std::string::npos);

  const Outcome typed = run("\"/usr/share/wine/fonts\" Enter" + text("dir") + "Esc", {"FONTS="});
  EXPECT_EQ(typed.status, 2) << typed.err;
  EXPECT_NE(rows("dir").at(6).find(" Data directory ? > "), std::string::npos);
}

TEST_F(StartUp, FatalReports) {
  fs::create_directories(dir_ / "nofonts");
  struct Case {
    std::vector<std::string> env;
    std::string keys;
    int code;
    std::string message;
  } cases[] = {
      {{"FONTS="}, "Esc", 1, "No directory for *.FON specified"},
      {{"FONTS=" + (dir_ / "nofonts").string()},
       "",
       2,
       "-ve status returned from _registerfonts(" + (dir_ / "nofonts").string() + "/*.FON)"},
  };
  for (const Case& c : cases) {
    // The report waits for one key, an extended one read whole, and ends with status 1.
    for (const char* key : {"Enter", "F2"}) {
      const Outcome k = run(c.keys + text("fatal") + key, c.env);
      EXPECT_EQ(k.status, 1) << c.message << " " << key << k.err;
    }
    const Outcome r = run(c.keys + text("fatal") + "Enter", c.env);
    EXPECT_EQ(r.status, 1) << c.message << r.err;
    std::string all;
    for (const std::string& line : rows("fatal")) all += line + "\n";
    EXPECT_NE(all.find("*** NOVAREEL ERROR ***   code : " + std::to_string(c.code)),
              std::string::npos)
        << all;
    EXPECT_NE(all.find(c.message), std::string::npos) << all;
    EXPECT_NE(all.find("Source file  NR_MAIN  Line "), std::string::npos) << all;
    EXPECT_NE(all.find("Press any Key....."), std::string::npos) << all;
  }
}

TEST_F(StartUp, EscAtTheFirstDirectoryPromptEnds) {
  const Outcome r = run(text("prompt") + "Esc");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(rows("prompt").at(6).find(" Data directory ? > " + data_.string() + "/"),
            std::string::npos)
      << rows("prompt").at(6);
}

TEST_F(StartUp, ExitQuestion) {
  write_data("A.DAT", sounding());
  struct Case {
    const char* answer;
    bool quits;
  } cases[] = {{"y", true},  {"Y", true},      {"n", false},
               {"N", false}, {"Enter", false}, {"F1", false}};
  for (const Case& c : cases) {
    // An answer that does not quit goes back to the key wait: PgUp then shows its message.
    const Outcome r =
        run("Enter Enter Esc" + text("question") + c.answer + " PgUp" + text("after") + "Esc y");
    EXPECT_EQ(r.status, 2) << c.answer << r.err;
    EXPECT_EQ(message("question"), "|Do you really want to exit? (Y/N)") << c.answer;
    if (c.quits) {
      EXPECT_FALSE(fs::exists(dir_ / "after.txt")) << c.answer;
    } else {
      EXPECT_EQ(message("after"), "Display delay set to 1.") << c.answer;
    }
    fs::remove(dir_ / "after.txt");
  }
}

}  // namespace
}  // namespace nr::testing
