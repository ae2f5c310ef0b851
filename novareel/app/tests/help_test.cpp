// The help viewer: the installed help file, paging, restart, leaving by key and by mouse, long
// lines, and every error of a missing or malformed help file.
#include <fstream>
#include <string>

#include "session.h"

namespace nr::testing {
namespace {

class Help : public Session {
 protected:
  // Writes a help file into its own folder and returns the UTILDIR setting for it.
  std::string help_file(const std::string& body) {
    fs::create_directories(dir_ / "util");
    std::ofstream(dir_ / "util" / "NOVAREEL.HLP", std::ios::binary) << body;
    return "UTILDIR=" + (dir_ / "util").string() + "/";
  }
  // Row r (from 1) of the help window's text area: screen row 5 + r, columns 2 to 73.
  std::string help_row(const std::string& dump, int r) {
    std::string s = row(dump, 5 + r);
    const std::string bar = "\u2502";
    if (s.starts_with(bar)) s = s.substr(bar.size());
    const std::size_t end = s.find(bar);
    if (end != std::string::npos) s = s.substr(0, end);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
};

const std::string kTwoPages =
    "not shown\n#T Test help\nfirst page\n#P bright line\n#K\nsecond page\n#X\n";

TEST_F(Help, PagesRestartAndLeave) {
  write_data("A.DAT", sounding());
  const Outcome r =
      run("Enter Enter F1" + text("page1") + shot("page1") + "Enter" + text("page2") + "Space" +
              text("again") + shot("again") + "Esc" + text("display") + "Esc y",
          {help_file(kTwoPages)});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(row("page1", 5).find("Test help"), std::string::npos) << row("page1", 5);
  EXPECT_EQ(help_row("page1", 1), "first page");
  EXPECT_EQ(help_row("page1", 2), "bright line");
  EXPECT_EQ(help_row("page1", 4), "Press any Key to Continue, or ESC to Exit");
  EXPECT_EQ(help_row("page2", 1), "second page");
  EXPECT_EQ(help_row("page2", 2), "Press ESC to exit help, or any other key to restart");
  EXPECT_EQ(help_row("again", 1), "first page");  // from the first body line again
  EXPECT_EQ(help_row("again", 2), "bright line");
  // The highlighted line is white; the body after a restart is grey again, not the prompt's red.
  const Image img = read_png(dir_ / "again.png");
  EXPECT_GT(img.count(0xFFFFFF, 8, 48, 580, 55), 20);
  EXPECT_GT(img.count(kGrey, 8, 40, 580, 47), 20);
  EXPECT_EQ(img.count(kLightRed, 8, 40, 580, 47), 0);
  // Back at the display: the help window is gone and the file is not read again.
  EXPECT_EQ(row("display", 5).find("Test help"), std::string::npos);
  EXPECT_EQ(message("display"), "");
}

TEST_F(Help, EscAtAPageBreakLeaves) {
  write_data("A.DAT", sounding());
  const Outcome r =
      run("Enter Enter F1 Esc PgUp" + text("after") + "Esc y", {help_file(kTwoPages)});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(message("after"), "Display delay set to 1.");
}

TEST_F(Help, MouseAtThePrompts) {
  write_data("A.DAT", sounding());
  const std::string body = "#T Mouse\nonly page\n#X\n";
  // Movement does nothing, a left click restarts, a right click leaves.
  const Outcome r =
      run("Enter Enter F1 move(100,100) move(200,200)" + text("moved") + "click(200,200)" +
              text("restarted") + "rclick(200,200) PgUp" + text("left") + "Esc y",
          {help_file(body)});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(help_row("moved", 2), "Press ESC to exit help, or any other key to restart");
  EXPECT_EQ(help_row("restarted", 1), "only page");
  EXPECT_EQ(message("left"), "Display delay set to 1.");
}

TEST_F(Help, LongLinesArePieces) {
  write_data("A.DAT", sounding());
  // A 100-character line is read as 79 and 21 characters: a marker at the start of the second
  // piece is text, not the end of the help. Text reaching the window's edge is cut there.
  const std::string body =
      "#T Long\n" + std::string(79, 'a') + "#X" + std::string(19, 'b') + "\nend\n#X\n";
  const Outcome r =
      run("Enter Enter F1" + text("long") + "Esc Esc y", {help_file(body), "SNDMOUSE=0"});
  EXPECT_EQ(r.status, 2) << r.err;
  // Without a mouse the help window's text area is 78 columns wide.
  EXPECT_EQ(help_row("long", 1), std::string(78, 'a'));
  EXPECT_EQ(help_row("long", 2), "end");
  EXPECT_EQ(help_row("long", 3), "Press ESC to exit help, or any other key to restart");
}

TEST_F(Help, Errors) {
  write_data("A.DAT", sounding());
  struct Case {
    std::string utildir;
    std::string message;
  } cases[] = {
      {"UTILDIR=" + (dir_ / "none").string(), "Unable to open helpfile"},  // no such folder
      {"", "Helpfile error"},                                              // first marker #P
      {"", "ERROR: Unexpected End of HelpFile!"},                          // no #X
      {"", "ERROR: Unexpected End of HelpFile!"},                          // no title
  };
  const std::string bodies[] = {kTwoPages, "#P title?\n#X\n", "#T No end\ntext\n", "text\n"};
  for (int i = 0; i < 4; ++i) {
    const std::string util = help_file(bodies[i]);
    const Case& c = cases[i];
    const Outcome r = run(
        "Enter Enter F1" + text("error") + shot("error") + "Enter PgUp" + text("after") + "Esc y",
        {c.utildir.empty() ? util : c.utildir});
    EXPECT_EQ(r.status, 2) << c.message << r.err;
    EXPECT_EQ(message("error"), c.message + "|Press any Key.....") << i;
    EXPECT_GT(message_pixels("error", kRed), 50) << i;
    EXPECT_EQ(message("after"), "Display delay set to 1.") << i;
  }
}

// UTILDIR without its trailing "/" names the folder as well (as FONTS does); unset, the help
// file beside the program is read.
TEST_F(Help, FolderWithoutSlashAndBesideTheProgram) {
  write_data("A.DAT", sounding());
  help_file(kTwoPages);
  for (const std::string& env : {"UTILDIR=" + (dir_ / "util").string(), std::string("UTILDIR=")}) {
    SCOPED_TRACE(env);
    const Outcome r = run("Enter Enter F1" + text("help") + "Esc Esc y", {env});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(message("help").find("Unable to open helpfile"), std::string::npos);
    EXPECT_NE(row("help", 5).find(env == "UTILDIR=" ? "NOVAREEL Help" : "Test help"),
              std::string::npos)
        << row("help", 5);
  }
}

TEST_F(Help, InstalledHelpFileReadsToItsEnd) {
  write_data("A.DAT", sounding());
  // The installed file: its pages and its end mark.
  const Outcome r = run("Enter Enter F1" + text("p1") + "Enter Enter Enter" + text("end") + "Enter" +
                        text("again") + "Esc Esc y");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(row("p1", 5).find("NOVAREEL Help"), std::string::npos);
  EXPECT_EQ(help_row("p1", 1), "NOVAREEL - viewer for ionosonde sounding files");
  bool end_prompt = false;
  for (int i = 1; i < 50; ++i)
    end_prompt |= help_row("end", i) == "Press ESC to exit help, or any other key to restart";
  EXPECT_TRUE(end_prompt);
  EXPECT_EQ(help_row("again", 1), "NOVAREEL - viewer for ionosonde sounding files");
}

}  // namespace
}  // namespace nr::testing
