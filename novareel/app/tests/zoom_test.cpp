// The zoom on a drawn ionogram: its prompts, the band in exclusive-or, drags in both directions
// confirmed by Enter or a left click, a left click in the graph starting it, the right button
// starting the band again, Esc cancelling, the empty band refused, the pointer held inside the
// plot, and the legend reachable again afterwards.
#include <string>
#include <vector>

#include "session.h"

namespace nr::testing {
namespace {

class Zoom : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    // Two I-mode soundings: the first is drawn, the legend's Down button reads the second.
    write_samples({"95123000.SND", "95123001.SND"});
  }

  // Whether two screenshots show the same below the message window (its text tells the
  // session's history, not the picture).
  bool same_below_messages(const std::string& a, const std::string& b) const {
    const Image one = read_png(dir_ / (a + ".png"));
    return one.width == 640 && one.differing(read_png(dir_ / (b + ".png")), 0, 32, 639, 479) == 0;
  }

  // The first drawing, some keys, then a screenshot and text dump named after and the end.
  Outcome after(const std::string& keys) {
    return run("Enter Enter " + keys + text("after") + shot("after") + "Esc y");
  }
};

constexpr char kBand[] = "move(300,300) drag(150,150,400,350) ";
constexpr char kEmptyBand[] = "Click Thrice in the same place and Thy SHALL know trouble!";

TEST_F(Zoom, DragsConfirmationsRepeatCancelAndTheEmptyBand) {
  ASSERT_EQ(run("Enter Enter" + shot("plain") + "F9 wait(10) " + kBand + "Enter" + shot("zoomed") +
                "Esc y")
                .status,
            2);
  ASSERT_FALSE(same_below_messages("plain", "zoomed")) << "the zoom changed nothing";

  struct Case {
    std::string keys;     // after the first drawing
    const char* picture;  // the screenshot it must equal
    std::string message;  // the message window's text afterwards
  } cases[] = {
      {"F9 wait(10) move(300,300) drag(400,350,150,150) Enter", "zoomed", ""},
      {"F9 wait(10) move(300,300) drag(400,350,150,150) click(420,400)", "zoomed", ""},
      // A left click in the graph starts the zoom.
      {"click(300,300) wait(10) move(310,310) drag(150,150,400,350) Enter", "zoomed", ""},
      // The right button starts the band again.
      {"F9 wait(10) move(300,300) drag(100,100,200,200) rclick(200,200) wait(10) " +
           std::string(kBand) + "Enter",
       "zoomed", ""},
      {"F9 wait(10) " + std::string(kBand) + "Esc", "plain", ""},
      {"F9 wait(10) move(300,300) drag(250,250,250,250) Enter", "plain", kEmptyBand},
      {"F9 wait(10) move(300,300) drag(250,250,250,300) Enter", "plain", kEmptyBand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const Outcome r = after(c.keys);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(same_below_messages("after", c.picture));
    EXPECT_EQ(message("after"), c.message);
    if (!c.message.empty()) {
      EXPECT_GT(message_pixels("after", kMagenta), 50);
    }
  }
}

// Ends of a drag outside the plot are held at its edges: two drags from different points beyond
// opposite corners zoom to the same band.
TEST_F(Zoom, ThePointerStaysInsideThePlot) {
  ASSERT_EQ(after("F9 wait(10) move(300,300) drag(0,0,639,479) Enter").status, 2);
  ASSERT_EQ(run("Enter Enter F9 wait(10) move(300,300) drag(20,40,600,470) Enter" + shot("other") +
                "Esc y")
                .status,
            2);
  EXPECT_TRUE(same_below_messages("after", "other"));
  EXPECT_NE(message("after"), kEmptyBand);
}

TEST_F(Zoom, PromptsBandAndTheLegendAfterwards) {
  const Outcome r = run("Enter Enter" + shot("plain") + "F9 wait(10) move(300,300)" +
                        text("choose") + "drag(150,150,400,350)" + text("confirm") + shot("band") +
                        "Enter click(620,276)" + text("legend") + "Esc y");
  ASSERT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(message("choose"), "Choose zoom area");
  EXPECT_EQ(message("confirm"),
            "Press <ENTER> or LEFT mouse button to confirm, <ESC> to cancel zoom mode| or Right "
            "Mouse Key to repeat");
  // The band is drawn in exclusive-or over the picture: its top edge changes pixels of row 150
  // between the corners and nothing outside them.
  const Image plain = read_png(dir_ / "plain.png"), band = read_png(dir_ / "band.png");
  int inside = 0, outside = 0;
  for (int x = 100; x < 450; ++x)
    (x >= 150 && x <= 400 ? inside : outside) += plain.at(x, 150) != band.at(x, 150);
  EXPECT_GT(inside, 30);
  EXPECT_EQ(outside, 0);
  // After the zoom a click on the legend's Down button reaches it: the next file is read.
  EXPECT_EQ(message("legend").rfind("Reading 95123001.SND", 0), 0u) << message("legend");
}

// Without a graph on the screen (the only file passed over) F9 says so and changes nothing:
// the pointer is not held anywhere, so a click on the legend reaches it.
TEST_F(Session, ZoomWithoutAGraphSaysSo) {
  write_data("NOTES.DAT", std::vector<uint8_t>(800, 'x'));
  const Outcome r = run("Enter Enter" + text("drawn") + "F9" + text("f9") + "click(620,276)" +
                        text("legend") + "Esc y");
  ASSERT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(message("f9"), "Zoom mode needs a graph on the screen: no file is drawn.");
  EXPECT_NE(message("legend"), message("f9"));
  EXPECT_EQ(message("legend"), message("drawn"));  // the same file read again
}

}  // namespace
}  // namespace nr::testing
