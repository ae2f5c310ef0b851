// End-to-end runs of novareel on the sample soundings with scripted keys and mouse: the
// ionogram of every mode in its frame with titles, echoes and legend, the P-mode plot type key,
// and zoom limits carried to the next file of the same mode letter only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalog.h"
#include "session.h"

namespace {

namespace fs = std::filesystem;

// Standard VGA colours of the palette entries the display uses.
constexpr uint32_t kGrey7 = 0xAAAAAA, kBlue9 = 0x5555FF, kGreen10 = 0x55FF55, kCyan11 = 0x55FFFF,
                   kRed12 = 0xFF5555, kMagenta13 = 0xFF55FF, kWhite15 = 0xFFFFFF;

using nr::testing::Image;

// The plot frame of the ionogram in the main window (rows 5 to R, columns 1 to 74 beside the
// mouse legend), from the layout rule and the height adjustment.
struct Frame {
  int orgx, orgy, width, height;
};
Frame frame_for(int rows) {
  const int cell_h = 480 / rows, cell_w = 8;
  const int top = 4 * cell_h, bottom = rows * cell_h - 1, right = 74 * cell_w - 1;
  const int h = (bottom - top) - bottom / 7 + top / 7;
  return {right / 13, bottom - bottom / 14 + top / 14, right - right / 12, h - h / rows};
}

class NovareelE2E : public nr::testing::Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    for (const sndsynth::SampleFile& f : sndsynth::build_samples()) {
      write_data(f.name, f.bytes);
      names_.push_back(f.name);
    }
    std::sort(names_.begin(), names_.end());
  }

  // Runs novareel on the samples with a key script; returns its exit status.
  int run(const std::string& keys) { return Session::run(keys).status; }
  std::string shot(const std::string& name) {
    return "wait(100) shot(" + (dir_ / (name + ".png")).string() + ") text(" +
           (dir_ / (name + ".txt")).string() + ") ";
  }
  // Keys from the directory prompt to the drawing of the named file (the list holds the
  // samples in name order).
  std::string open(const std::string& name) {
    const auto at = std::find(names_.begin(), names_.end(), name) - names_.begin();
    std::string keys = "Enter wait(100) ";
    for (long i = 0; i < at; ++i) keys += "Right ";
    return keys + "Enter ";
  }
  Image image(const std::string& name) { return nr::testing::read_png(dir_ / (name + ".png")); }
  std::vector<std::string> text(const std::string& name) { return rows(name); }
  // A zoom dragged over the plot from (x1, y1) to (x2, y2) and confirmed.
  static std::string zoom(int x1, int y1, int x2, int y2) {
    return "F9 wait(50) move(" + std::to_string(x1) + "," + std::to_string(y1) +
           ") wait(50) press(l) wait(50) move(" + std::to_string(x2) + "," + std::to_string(y2) +
           ") wait(50) release wait(50) Enter ";
  }

  std::vector<std::string> names_;
};

TEST_F(NovareelE2E, EveryModeDrawsItsIonogram) {
  struct Mode {
    const char* file;
    const char* shot;
    std::vector<uint32_t> echo_colours;
    const char* legend;  // frequencies on the legend row, or none
  };
  const std::vector<Mode> modes = {
      {"95123000.SND", "i", {kGreen10, kRed12}, nullptr},
      {"95123005.SND", "b", {kGreen10, kRed12}, nullptr},
      {"95123010.SND", "if", {kGreen10, kRed12}, nullptr},
      {"95123011.SND", "p1", {kMagenta13, kGreen10, kWhite15, kCyan11}, "2.2 3.4 4.8 6.0 "},
      {"95123012.SND", "k", {kMagenta13, kGreen10, kWhite15, kCyan11}, "2.8 3.9 5.1 6.2 "},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.file);
    ASSERT_EQ(run(open(m.file) + shot(m.shot) + "Esc y"), 2);
    const Image img = image(m.shot);
    ASSERT_EQ(img.width, 640);
    const auto rows = text(m.shot);
    const Frame f = frame_for(int(rows.size()));
    // The frame in grey, titles and labels in blue around it, echoes inside it. (The sweep
    // displays erase through trace pairs that start at (0, 0), the frame's origin pixel.)
    for (auto [x, y] : {std::pair{f.orgx, f.orgy - 1},
                        {f.orgx + f.width, f.orgy},
                        {f.orgx, f.orgy - f.height},
                        {f.orgx + f.width - 1, f.orgy - f.height}})
      EXPECT_EQ(img.at(x, y), kGrey7) << x << "," << y;
    EXPECT_GT(
        img.count(kBlue9, f.orgx, f.orgy - f.height - 20, f.orgx + f.width, f.orgy - f.height - 5),
        20);                                                                      // graph title
    EXPECT_GT(img.count(kBlue9, 0, f.orgy - f.height, f.orgx - 1, f.orgy), 50);   // y labels
    EXPECT_GT(img.count(kBlue9, f.orgx, f.orgy + 3, f.orgx + f.width, 479), 50);  // x labels
    for (uint32_t c : m.echo_colours)
      EXPECT_GT(img.count(c, f.orgx + 1, f.orgy - f.height + 1, f.orgx + f.width - 1, f.orgy - 1),
                10)
          << std::hex << c;
    // The info line in the main window's first row; the legend on its second.
    EXPECT_NE(rows[4].find(m.file), std::string::npos) << rows[4];
    if (m.legend) {
      EXPECT_EQ(rows[5].substr(0, std::strlen(m.legend)), m.legend);
    }
  }
}

TEST_F(NovareelE2E, PModePlotTypeKeyRedrawsTheOtherPlot) {
  ASSERT_EQ(run(open("95123011.SND") + shot("amp") + "F11 " + shot("range") + "F11 " +
                shot("amp2") + "Esc y"),
            2);
  EXPECT_NE(text("range")[1].find("P mode plot type = Virtual Range & Phase v Pulse Sets"),
            std::string::npos);
  EXPECT_NE(text("amp2")[1].find("P mode plot type = RMS Amplitude v Virtual Range"),
            std::string::npos);
  const Frame f = frame_for(int(text("amp").size()));
  const Image amp = image("amp"), range = image("range"), amp2 = image("amp2");
  EXPECT_NE(amp.differing(range, 0, f.orgy - f.height, f.orgx + f.width, 479), 0);
  EXPECT_EQ(amp.differing(amp2, 0, f.orgy - f.height, f.orgx + f.width, 479), 0);
}

TEST_F(NovareelE2E, ZoomCarriesToTheSameModeLetterOnly) {
  // Without a zoom: files 0 and 1 (I), 5 (B).
  ASSERT_EQ(run(open("95123000.SND") + shot("i0") + "Down " + shot("i1") + "Down Down Down Down " +
                shot("b") + "Esc y"),
            2);
  // A zoom on file 0, undone by F2; again, then the next files.
  ASSERT_EQ(run(open("95123000.SND") + zoom(150, 150, 400, 350) + shot("zi0") + "F2 " +
                shot("di0") + zoom(150, 150, 400, 350) + "Down " + shot("zi1") +
                "Down Down Down Down " + shot("zb") + "Up Up Up Up " + shot("ai1") + "Esc y"),
            2);
  const Frame f = frame_for(int(text("i0").size()));
  // The plot, its labels and titles: the main window below the info line.
  const int top = f.orgy - f.height - 30, right = f.orgx + f.width;
  auto same_shots = [&](const char* a, const char* b) {
    return image(a).differing(image(b), 0, top, right, 479) == 0;
  };
  EXPECT_FALSE(same_shots("zi0", "i0"));
  EXPECT_TRUE(same_shots("di0", "i0"));
  EXPECT_FALSE(same_shots("zi1", "i1"));  // the next I file keeps the zoom
  EXPECT_TRUE(same_shots("zb", "b"));     // a B file draws with its defaults
  EXPECT_TRUE(same_shots("ai1", "i1"));   // and the I file after it with its own
}

}  // namespace
