// Runs that read what the stand-in displays write in the main window: the info line, the pulse
// sets read through the loader, and the axis limits the zoom hands over.
#include <string>

#include "session.h"

namespace nr_test {
namespace {

using StandIn = Session;

// The stand-in's plot area: x 64 to 575, y 64 to 455; ionogram limits 1 to 20 and 0 to 800.
const std::string kDefaultLimits = "Limits x 1.00 to 20.00, y 0.00 to 800.00";
const std::string kZoomed = "Limits x 5.76 to 10.52, y 398.98 to 599.49";

TEST_F(StandIn, InfoLineAndPulseSets) {
  write_data("A.DAT", sounding(3, 5));
  const Outcome r = run("Enter Enter" + text("drawn") + "Esc y", {"TZ=UTC"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(row("drawn", 5), data_.string() + "/A.DAT  1,002 bytes.  Thu Jan  1 00:00:00 1970");
  EXPECT_EQ(row("drawn", 6), "Ionogram of mode I: 3 pulse sets, 15 echoes");
}

TEST_F(StandIn, ZoomDragsRepeatCancelAndEmptyBand) {
  write_data("A.DAT", sounding());
  struct Case {
    std::string keys;  // after the first drawing
    std::string limits;
    std::string message;
  } cases[] = {
      {"F9 wait(10) move(300,300) drag(192,162,320,260) Enter", kZoomed, ""},
      {"F9 wait(10) move(300,300) drag(320,260,192,162) Enter", kZoomed, ""},
      {"F9 wait(10) move(300,300) drag(320,260,192,162) click(400,400)", kZoomed, ""},
      // A left click in the graph starts the zoom.
      {"click(300,300) wait(10) move(310,310) drag(192,162,320,260) Enter", kZoomed, ""},
      // The right button draws again.
      {"F9 wait(10) move(300,300) drag(100,100,200,200) rclick(200,200) wait(10) move(310,310)"
       " drag(192,162,320,260) Enter",
       kZoomed, ""},
      {"F9 wait(10) move(300,300) drag(192,162,320,260) Esc", kDefaultLimits, ""},
      {"F9 wait(10) move(300,300) drag(250,250,250,250) Enter", kDefaultLimits,
       "Click Thrice in the same place and Thy SHALL know trouble!"},
      {"F9 wait(10) move(300,300) drag(250,250,250,300) Enter", kDefaultLimits,
       "Click Thrice in the same place and Thy SHALL know trouble!"},
      // The pointer cannot leave the plot area: the band covers it exactly.
      {"F9 wait(10) move(300,300) drag(0,0,639,479) Enter", kDefaultLimits, ""},
  };
  for (const Case& c : cases) {
    const Outcome r = run("Enter Enter " + c.keys + text("zoomed") + shot("zoomed") + "Esc y");
    EXPECT_EQ(r.status, 2) << c.keys << r.err;
    EXPECT_EQ(row("zoomed", 7), c.limits) << c.keys;
    EXPECT_EQ(message("zoomed"), c.message) << c.keys;
    if (!c.message.empty()) {
      EXPECT_GT(message_pixels("zoomed", kMagenta), 50) << c.keys;
    }
    // The band was drawn in exclusive-or and removed: no yellow dots are left on the graph.
    EXPECT_EQ(load_png(dir_ / "zoomed.png").count(kYellow, 64, 64, 575, 455), 0) << c.keys;
  }
}

TEST_F(StandIn, ZoomShowsItsPromptsAndFreesThePointerAfterwards) {
  write_data("A.DAT", sounding());
  write_data("B.DAT", sounding());
  const Outcome r =
      run("Enter Enter F9 wait(10) move(300,300)" + text("choose") + "drag(192,162,320,260)" +
          text("confirm") + shot("band") + "Enter" + " click(620,276)" + text("legend") + "Esc y");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(message("choose"), "Choose zoom area");
  EXPECT_EQ(message("confirm"),
            "Press <ENTER> or LEFT mouse button to confirm, <ESC> to cancel zoom mode| or Right "
            "Mouse Key to repeat");
  // The dotted band in colour 14 while it waits for the confirmation.
  const Image band = load_png(dir_ / "band.png");
  EXPECT_GT(band.count(kYellow, 192, 162, 320, 162), 30);
  EXPECT_LT(band.count(kYellow, 192, 162, 320, 162), 100);
  // After the zoom a click on the legend's Down button reaches it.
  EXPECT_EQ(message("legend"), "Reading B.DAT");
}

TEST_F(StandIn, SetDefaultUndoesTheZoom) {
  write_data("A.DAT", sounding());
  const Outcome r = run("Enter Enter F9 wait(10) move(300,300) drag(192,162,320,260) Enter" +
                        text("zoomed") + "F2" + text("reset") + "Esc y");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(row("zoomed", 7), kZoomed);
  EXPECT_EQ(row("reset", 7), kDefaultLimits);
}

}  // namespace
}  // namespace nr_test
