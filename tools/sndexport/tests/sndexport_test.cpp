// sndexport end to end: its pictures are novareel's screen for the same file, the number of
// workers changes nothing, files passed over are listed and counted, pictures appear whole, and
// the watch mode exports a file copied in and ends cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "export_fixture.h"
#include "support/png.h"
#include "support/run.h"
#include "support/scratch.h"

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::read_png;
using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::ScratchDir;
using namespace exporttest;

namespace {

// The message window (text rows 1 to 4 of 8 pixels) shows what the session did.
constexpr int kBelowMessages = 4 * 8;

RunOptions headless(bool mouse) {
  RunOptions o;
  o.unset_env = testsupport::presenter_env_names();
  o.set_env = {kFonts, "SNDVIDEO=headless", mouse ? "SNDMOUSE=1" : "SNDMOUSE=0"};
  return o;
}

// Rows below the message window that differ, and the first of them.
std::string compare_below_messages(const testsupport::Image& a, const testsupport::Image& b) {
  if (a.width != 640 || a.height != 480 || b.width != 640 || b.height != 480)
    return "sizes " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " +
           std::to_string(b.width) + "x" + std::to_string(b.height);
  for (int y = kBelowMessages; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (a.at(x, y) != b.at(x, y))
        return "first difference at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return "";
}

TEST(Pictures, AreNovareelsScreenForTheSameFile) {
  const struct {
    const char* file;
  } files[] = {
      {"95123000.SND"}, {"95123010.SND"}, {"95123013.SND"}, {"95123020.SND"}, {"95123015.SND"}};
  const struct {
    const char* name;
    bool mouse;
    bool map;
  } layouts[] = {{"ionogram", false, false},
                 {"map", false, true},
                 {"legend", true, false},
                 {"legend map", true, true}};
  ScratchDir scratch("sndexport_same");
  // Both programs run in the scratch folder and name the sounding by the same short path, which
  // the info line shows and the directory prompt has to hold.
  for (const auto& f : files) {
    const std::string dir = std::string("in_") + f.file + "/";
    fs::create_directories(scratch / dir);
    fs::copy_file(samples() / f.file, scratch / dir / f.file);
    for (const auto& l : layouts) {
      SCOPED_TRACE(std::string(f.file) + " " + l.name);
      const fs::path shot = scratch / "shot.png";
      RunOptions o = headless(l.mouse);
      o.cwd = scratch.path();
      o.set_env.push_back("DATADIR=" + dir);
      o.set_env.push_back(std::string("SNDKEYS=Enter Enter ") + (l.map ? "F3 " : "") + "shot(" +
                          shot.string() + ") Esc y");
      const auto viewer = run_program(testsupport::bin_path("novareel"), {}, o);
      ASSERT_EQ(viewer.status, 2) << viewer.err;

      const fs::path out = scratch / "out";
      std::vector<std::string> args = {"-o", out.string(), dir};
      if (l.map) args.insert(args.begin(), "--map");
      if (l.mouse) args.insert(args.begin(), "--mouse");
      RunOptions in_scratch;
      in_scratch.cwd = scratch.path();
      const auto r = sndexport(args, in_scratch);
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      const fs::path picture = out / (std::string(f.file) + (l.map ? "-map.png" : ".png"));
      EXPECT_EQ(compare_below_messages(read_png(shot), read_png(picture)), "");
      fs::remove_all(out);
    }
  }
}

TEST(Workers, GiveTheSamePicturesAndListing) {
  ScratchDir scratch("sndexport_workers");
  const auto one =
      sndexport({"--both", "-j", "1", "-o", (scratch / "one").string(), samples().string()});
  const auto four =
      sndexport({"--both", "-j", "4", "-o", (scratch / "four").string(), samples().string()});
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(four.status, 1);
  // The listing up to the summary's timing.
  auto listing = [](const std::string& out) { return out.substr(0, out.find(" pictures in ")); };
  EXPECT_EQ(listing(one.out), listing(four.out));
  const auto names = files_in(scratch / "one");
  EXPECT_EQ(names, files_in(scratch / "four"));
  EXPECT_EQ(names.size(), 30u);  // 15 soundings, each as ionogram and map
  for (const std::string& n : names) {
    EXPECT_EQ(read_file(scratch / "one" / n), read_file(scratch / "four" / n)) << n;
    const auto image = read_png(scratch / "one" / n);
    EXPECT_EQ(image.width, 640) << n;
    EXPECT_EQ(image.height, 480) << n;
  }
}

TEST(Listing, NamesFilesPassedOverWithTheLoadersMessage) {
  ScratchDir scratch("sndexport_list");
  const auto r = sndexport({"-o", scratch.path().string(), samples().string()});
  EXPECT_EQ(r.status, 1);
  const std::string dir = samples().string() + "/";
  for (const std::string& line :
       {dir + "95123000.IRG: Skipping " + dir + "95123000.IRG\n",
        dir + "95123014.SND: Unexpected Length of SCT! (Not datafile?) Skipping File\n",
        dir + "OPERLOG.TXT: Unable to read SCT " + dir + "OPERLOG.TXT Skipping File\n",
        dir + "95123015.SND: WARNING: Possible file corruption - Incorrect number of PCTs\n",
        std::string("sndexport: 15 of 18 soundings drawn, 3 passed over, 15 pictures in ")})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin\n" << r.out;
  EXPECT_FALSE(fs::exists(scratch / "95123000.IRG.png"));
  EXPECT_TRUE(fs::exists(scratch / "95123015.SND.png"));

  // A file that cannot be opened, from a list on standard input; a list of good files exits 0.
  const fs::path list = scratch / "list.txt";
  { std::ofstream(list) << dir << "95123001.SND\n" << dir << "missing.SND\n"; }
  const auto listed = sndexport({"-o", (scratch / "l").string(), "--files-from", list.string()});
  EXPECT_EQ(listed.status, 1);
  EXPECT_NE(listed.out.find(dir + "missing.SND: Unable to open " + dir + "missing.SND"),
            std::string::npos)
      << listed.out;
  // A sounding mode the displays do not know ends the drawing with the viewer's fatal report:
  // the file is listed with it and the others are drawn.
  const fs::path odd = scratch / "odd";
  fs::create_directories(odd);
  fs::copy_file(samples() / "95123001.SND", odd / "A.SND");
  fs::copy_file(samples() / "95123001.SND", odd / "Z.SND");
  {
    std::fstream f(odd / "Z.SND", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(2);  // the mode's first letter
    f.put('Z');
  }
  const auto fatal = sndexport({"-o", (scratch / "z").string(), odd.string()});
  EXPECT_EQ(fatal.status, 1);
  EXPECT_NE(fatal.out.find("Z.SND: *** NOVAREEL ERROR *** code : 8 Unknown sounding mode : Z"),
            std::string::npos)
      << fatal.out;
  EXPECT_EQ(fatal.err, "");
  EXPECT_EQ(files_in(scratch / "z"), std::vector<std::string>{"A.SND.png"});

  const auto good = sndexport({"-o", (scratch / "g").string(), dir + "95123001.SND"});
  EXPECT_EQ(good.status, 0) << good.out;
  EXPECT_EQ(files_in(scratch / "g"), std::vector<std::string>{"95123001.SND.png"});
}

TEST(Listing, APictureThatCannotBeWrittenIsCountedAndLeavesNothing) {
  ScratchDir scratch("sndexport_unwritable");
  const fs::path out = scratch / "out";
  fs::create_directories(out);
  fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
  const auto r = sndexport({"-o", out.string(), (samples() / "95123001.SND").string()});
  fs::permissions(out, fs::perms::owner_all);
  if (::geteuid() == 0) {
    // root writes anyway: the picture must then be whole.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_png(out / "95123001.SND.png").width, 640);
  } else {
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("cannot create a picture in"), std::string::npos) << r.out;
  }
  for (const std::string& n : files_in(out)) EXPECT_EQ(n.find(".sndexport-"), std::string::npos);
}

// A FIFO (the folder's or one named) is passed over with a message instead of waiting for a
// writer; the other files are drawn.
TEST(Listing, InputsThatAreNotRegularFilesArePassedOver) {
  ScratchDir scratch("sndexport_fifo");
  const fs::path in = scratch / "in";
  fs::create_directories(in);
  fs::copy_file(samples() / "95123001.SND", in / "A.SND");
  ASSERT_EQ(::mkfifo((in / "P.SND").c_str(), 0644), 0);
  RunOptions o;
  o.timeout_s = 20;
  const auto r = sndexport({"-o", (scratch / "out").string(), in.string()}, o);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find(in.string() + "/P.SND: not a regular file (a FIFO), not drawn\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(files_in(scratch / "out"), std::vector<std::string>{"A.SND.png"});
  const auto named = sndexport({"-o", (scratch / "out").string(), (in / "P.SND").string()}, o);
  EXPECT_EQ(named.status, 1) << named.out << named.err;
  EXPECT_NE(named.out.find("P.SND: not a regular file (a FIFO), not drawn"), std::string::npos);
}

// What a worker thread writes on standard error (a sanitizer's report) reaches the user.
TEST(Listing, WorkersDiagnosticsAreShown) {
  ScratchDir scratch("sndexport_diagnostics");
  fs::copy_file(samples() / "95123001.SND", scratch / "NOISY.SND");
  RunOptions o;
  o.set_env = open_hooks_env();
  const auto r = sndexport({"-o", (scratch / "out").string(), (scratch / "NOISY.SND").string()}, o);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("first line of a diagnostic\nsecond line\n"), std::string::npos) << r.err;
}

// Each picture names what it shows in tEXt chunks: the sounding's station, UT time, mode and file,
// and the suite's version.
TEST(Pictures, CarryTheSoundingsMetadata) {
  ScratchDir scratch("sndexport_text");
  const auto r =
      sndexport({"--both", "-o", scratch.path().string(), (samples() / "95123000.SND").string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  using Text = std::vector<std::pair<std::string, std::string>>;
  const Text common = {
      {"Description", "Vertical incidence sounding, Wakefield field station, log sweep"},
      {"Source", "ionosonde at site WK"},
      {"Software", std::string("sndexport, ionosonde suite ") + SND_SUITE_VERSION},
      {"Creation Time", "Wed, 03 May 1995 00:00:00 GMT"},
      {"Station", "WK"},
      {"Sounding Time", "1995-05-03T00:00:00Z"},
      {"Mode", "I"},
      {"Source File", "95123000.SND"}};
  for (const auto& [picture, title] :
       {std::pair{"95123000.SND.png", "Ionogram of WK at 1995-05-03T00:00:00Z"},
        std::pair{"95123000.SND-map.png", "Spotgrid map of WK at 1995-05-03T00:00:00Z"}}) {
    Text expected = {{"Title", title}};
    expected.insert(expected.end(), common.begin(), common.end());
    EXPECT_EQ(png_text(read_file(scratch / picture)), expected) << picture;
  }
}

TEST(Arguments, BadOnesExitTwoWithTheUsage) {
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"-j", "0", "x"},
      {"--bogus", "x"},
      {"--map", "--both", "x"},
      {"--files-from", "/nonexistent/list", "-o", "/tmp"},
      {"--watch", "/nonexistent/dir"}};
  for (const auto& args : bad) {
    const auto r = sndexport(args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.err.find("Usage: sndexport"), std::string::npos) << r.err;
  }
  const auto help = sndexport({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: sndexport"), std::string::npos);
  const auto version = sndexport({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("sndexport ", 0), 0u);
}

TEST(Watch, ExportsAFileCopiedInAndEndsCleanlyOnSigterm) {
  ScratchDir scratch("sndexport_watch");
  const fs::path in = scratch / "in", out = scratch / "out";
  fs::create_directories(in);
  fs::copy_file(samples() / "95123000.SND", in / "95123000.SND");
  const std::string script =
      "\"$0\" --watch \"$1\" -o \"$2\" --both & pid=$!\n"
      "sleep 0.5\n"
      "cp \"$3\" \"$1/\"\n"
      "sleep 1\n"
      "ls \"$2\"\n"
      "kill -TERM $pid\n"
      "wait $pid\n"
      "echo \"status $?\"\n";
  RunOptions o;
  o.set_env = {kFonts};
  const auto r = run_program("/bin/sh",
                             {"-c", script, testsupport::bin_path("sndexport"), in.string(),
                              out.string(), (samples() / "95123001.SND").string()},
                             o);
  EXPECT_NE(r.out.find("95123001.SND.png\n"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("status 0\n"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("stopped by a signal"), std::string::npos) << r.out;
  EXPECT_EQ(files_in(out), (std::vector<std::string>{"95123000.SND-map.png", "95123000.SND.png",
                                                     "95123001.SND-map.png", "95123001.SND.png",
                                                     "latest-map.png", "latest.png"}));
  EXPECT_EQ(read_file(out / "latest.png"), read_file(out / "95123001.SND.png"));
  EXPECT_EQ(read_file(out / "latest-map.png"), read_file(out / "95123001.SND-map.png"));
}

TEST(Interrupted, ExportLeavesOnlyWholePictures) {
  ScratchDir scratch("sndexport_stop");
  const fs::path in = scratch / "in", out = scratch / "out";
  fs::create_directories(in);
  // Enough soundings that drawing them all takes well over the 0.3 s before the signal, on
  // the fastest renderer (links: one file's data).
  fs::copy_file(samples() / "95123011.SND", in / "S0.SND");
  for (int k = 1; k < 2000; ++k)
    fs::create_hard_link(in / "S0.SND", in / ("S" + std::to_string(k) + ".SND"));
  const std::string script =
      "\"$0\" -j 1 --both -o \"$2\" \"$1\" & pid=$!\n"
      "sleep 0.3\n"
      "kill -TERM $pid\n"
      "wait $pid\n"
      "echo \"status $?\"\n";
  RunOptions o;
  o.set_env = {kFonts};
  const auto r = run_program(
      "/bin/sh", {"-c", script, testsupport::bin_path("sndexport"), in.string(), out.string()}, o);
  // Stopped before the end: not every sounding was drawn.
  EXPECT_NE(r.out.find("status 1\n"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("stopped by a signal"), std::string::npos) << r.out;
  const auto names = files_in(out);
  EXPECT_LT(names.size(), 4000u);
  for (const std::string& n : names) {
    EXPECT_EQ(n.find(".sndexport-"), std::string::npos) << n;
    EXPECT_EQ(read_png(out / n).width, 640) << n;
  }
}

}  // namespace
