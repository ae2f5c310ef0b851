// The scaling overlay end to end in the headless presenter: with it off every picture and key is
// as before; its box shows sndscale's values; the pointer readout; manual marks set by key and
// click, cleared by Del, saved by w and on leaving the file, read back and shown, validating
// against the DTD, and taken by sndscale's CSV as manual; a refused manual file reported and
// kept; SNDSCALEDIR and a folder that cannot be written; the map's drift label.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "session.h"
#include "support/run.h"
#include "support/scratch.h"

namespace nr::testing {
namespace {

constexpr char kFirst[] = "95123000.SND";
constexpr char kSecond[] = "95123001.SND";

struct BoxRow {
  std::string value, mark;
};

class Overlay : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    write_samples({kFirst, kSecond});
  }

  // The value box of a text dump by label ("foF2" ...), with its title under "".
  std::map<std::string, BoxRow> box(const std::string& name) const {
    std::map<std::string, BoxRow> out;
    const std::vector<std::string> r = rows(name);
    // Below the message window and the information row.
    for (std::size_t i = 5; i < r.size(); ++i) {
      std::size_t col = std::string::npos;
      for (const char* title : {"Autoscaled", "Manual scaling", "Manual (unsaved)", "Not scaled"})
        if ((col = r[i].find(title)) != std::string::npos) {
          out[""] = {title, ""};
          break;
        }
      if (col == std::string::npos) continue;
      for (std::size_t k = i + 1; k < r.size() && k <= i + 9; ++k) {
        auto field = [&](std::size_t from, std::size_t n) {
          std::string f = r[k].size() > col + from ? r[k].substr(col + from, n) : "";
          f.erase(0, f.find_first_not_of(' '));
          f.erase(f.find_last_not_of(' ') + 1);
          return f;
        };
        out[field(0, 9)] = {field(9, 7), field(17, 4)};
      }
      break;
    }
    return out;
  }

  // sndscale's CSV of the two samples: file name -> column -> field.
  std::map<std::string, std::map<std::string, std::string>> sndscale(
      const std::vector<std::string>& env = {}) const {
    testsupport::RunOptions o;
    testsupport::apply_env(o, env);
    const auto r = testsupport::run_program(
        testsupport::bin_path("sndscale"), {(data_ / kFirst).string(), (data_ / kSecond).string()},
        o);
    EXPECT_EQ(r.status, 0) << r.err;
    last_err_ = r.err;
    std::map<std::string, std::map<std::string, std::string>> out;
    std::istringstream lines(r.out);
    std::vector<std::string> head;
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> fields;
      std::stringstream s(line);
      for (std::string f; std::getline(s, f, ',');) fields.push_back(f);
      if (line.back() == ',') fields.push_back("");
      if (head.empty()) {
        head = fields;
        continue;
      }
      auto& row = out[fs::path(fields[0]).filename().string()];
      for (std::size_t k = 0; k < head.size() && k < fields.size(); ++k) row[head[k]] = fields[k];
    }
    return out;
  }

  bool same_below_messages(const std::string& a, const std::string& b) const {
    const Image one = read_png(dir_ / (a + ".png"));
    return one.width == 640 && one.differing(read_png(dir_ / (b + ".png")), 0, 32, 639, 479) == 0;
  }

  bool validates(const fs::path& file) const {
    const std::string cmd = "xmllint --noout --dtdvalid '" + std::string(SND_SOURCE_DIR) +
                            "/lib/scaler/saoxml-5.0.dtd' '" + file.string() + "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0;
  }

  fs::path manual(const char* sounding = kFirst) const {
    return data_ / (std::string(sounding) + ".sao.xml");
  }

  mutable std::string last_err_;
};

TEST_F(Overlay, OffKeepsEveryPictureAndKeyAndOnAddsTheScaling) {
  const Outcome r = run("Enter Enter" + shot("plain") + text("plain") + "s" + shot("on") + "s" +
                        shot("off") + "m" + text("m") + "w" + text("w") + "Esc y");
  ASSERT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(same_below_messages("plain", "off"));
  EXPECT_FALSE(same_below_messages("plain", "on"));
  EXPECT_EQ(message("m"), "Invalid Key Input");
  EXPECT_EQ(message("w"), "Invalid Key Input");
  EXPECT_FALSE(fs::exists(manual()));
  EXPECT_TRUE(box("plain").empty());
}

TEST_F(Overlay, BoxShowsSndscalesValuesForEachFile) {
  const Outcome r = run("Enter Enter s" + text("first") + "Down" + text("second") + "Esc y");
  ASSERT_EQ(r.status, 2) << r.err;
  const auto csv = sndscale();
  const struct {
    const char* label;
    const char* column;
    double tolerance;  // half the box's last digit
  } kRows[] = {{"foF2", "foF2", 0.005}, {"fxF2", "fxF2", 0.005}, {"foF1", "foF1", 0.005},
               {"foE", "foE", 0.005},   {"h'F", "hpF", 0.5},     {"h'E", "hpE", 0.5},
               {"fmin", "fmin", 0.005}, {"MUF(3000)", "MUF3000F2", 0.05}, {"M", "M3000F2", 0.005}};
  for (const auto& [dump, file] : {std::pair{"first", kFirst}, std::pair{"second", kSecond}}) {
    const auto b = box(dump);
    ASSERT_EQ(b.count(""), 1u) << dump;
    EXPECT_EQ(b.at("").value, "Autoscaled");
    for (const auto& row : kRows) {
      SCOPED_TRACE(std::string(file) + " " + row.label);
      const std::string want = csv.at(file).at(row.column);
      ASSERT_EQ(b.count(row.label), 1u);
      if (want.empty()) {
        EXPECT_EQ(b.at(row.label).value, "--");
        continue;
      }
      EXPECT_NEAR(std::stod(b.at(row.label).value), std::stod(want), row.tolerance + 5e-4);
      const double conf = std::stod(csv.at(file).at(std::string(row.column) + "_conf"));
      // The CSV's confidence has two decimals, the box's percentage is rounded from the full one.
      EXPECT_NEAR(std::stod(b.at(row.label).mark), conf * 100, 1.0) << b.at(row.label).mark;
      EXPECT_EQ(b.at(row.label).mark.back(), '%');
    }
  }
}

TEST_F(Overlay, ReadoutFollowsThePointerAndGivesTheInformationLineBack) {
  const Outcome r = run("Enter Enter" + text("plain") + "s move(300,200)" + text("in") +
                        "move(320,260)" + text("lower") + "move(620,20)" + text("out") + "Esc y");
  ASSERT_EQ(r.status, 2) << r.err;
  double f1 = 0, h1 = 0, f2 = 0, h2 = 0;
  ASSERT_EQ(std::sscanf(row("in", 5).substr(row("in", 5).size() - 22).c_str(), "%lf MHz %lf km",
                        &f1, &h1),
            2)
      << row("in", 5);
  ASSERT_EQ(std::sscanf(row("lower", 5).substr(row("lower", 5).size() - 22).c_str(),
                        "%lf MHz %lf km", &f2, &h2),
            2);
  // The sample sweeps 1 to 20 MHz and 60 to 900 km; right and down give more and less.
  EXPECT_GT(f1, 1.0);
  EXPECT_LT(f1, 20.0);
  EXPECT_GT(f2, f1);
  EXPECT_LT(h2, h1);
  EXPECT_EQ(row("out", 5), row("plain", 5));
}

TEST_F(Overlay, ManualMarksAreSavedReadBackShownAndTakenBySndscale) {
  const Outcome r = run("Enter Enter s m" + text("prompt") + "f" + text("which") +
                        "move(400,300) click(400,300)" + text("set") + "w" + text("saved") +
                        "Esc" + text("left") + "Esc y");
  ASSERT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(message("prompt").rfind("Manual scaling: f foF2", 0), 0u) << message("prompt");
  EXPECT_EQ(message("which").rfind("foF2: a click or Enter", 0), 0u) << message("which");
  double set = 0;
  ASSERT_EQ(std::sscanf(message("set").c_str(), "foF2 set to %lf MHz.", &set), 1)
      << message("set");
  EXPECT_EQ(message("saved"), "Manual scaling saved to " + manual().string());
  EXPECT_EQ(message("left"), "Manual scaling off.");
  EXPECT_EQ(box("set").at("").value, "Manual (unsaved)");
  EXPECT_EQ(box("saved").at("").value, "Manual scaling");
  EXPECT_EQ(box("saved").at("foF2").mark, "man");
  EXPECT_EQ(box("saved").at("foE").mark, "val");

  ASSERT_TRUE(fs::exists(manual()));
  EXPECT_TRUE(validates(manual()));
  const std::string doc = testsupport::read_file(manual());
  EXPECT_NE(doc.find("ScalerType=\"manual\""), std::string::npos);
  EXPECT_NE(doc.find("ID=\"00\""), std::string::npos);
  EXPECT_NE(doc.find("Flag=\"edited\""), std::string::npos);
  EXPECT_NE(doc.find("Flag=\"validated\""), std::string::npos);

  // Read back by the next run: shown instead of the autoscaler's values.
  ASSERT_EQ(run("Enter Enter s" + text("back") + "Esc y").status, 2);
  const auto back = box("back");
  EXPECT_EQ(back.at("").value, "Manual scaling");
  EXPECT_NEAR(std::stod(back.at("foF2").value), set, 0.0051);
  EXPECT_EQ(back.at("foF2").mark, "man");

  const auto csv = sndscale();
  EXPECT_NEAR(std::stod(csv.at(kFirst).at("foF2")), set, 0.0006);
  EXPECT_EQ(csv.at(kFirst).at("foF2_manual"), "1");
  EXPECT_EQ(csv.at(kFirst).at("foE_manual"), "1");  // accepted unchanged: validated, manual
  EXPECT_EQ(csv.at(kFirst).at("M3000F2_manual"), "");
  EXPECT_EQ(csv.at(kSecond).at("foF2_manual"), "");
}

TEST_F(Overlay, DelClearsAndLeavingTheFileSaves) {
  const Outcome r = run("Enter Enter s m e move(200,300) click(200,300)" + text("set") +
                        "Del" + text("cleared") + "move(20,300) Del" + text("nothing") + "Down" +
                        text("next") + "Esc Esc y");
  ASSERT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(message("cleared"), "foE cleared.");
  EXPECT_EQ(message("nothing"), "No scaled value under the pointer.");
  EXPECT_EQ(box("cleared").at("foE").value, "--");
  EXPECT_EQ(message("next"), "Manual scaling saved to " + manual().string());
  ASSERT_TRUE(fs::exists(manual()));
  EXPECT_TRUE(validates(manual()));
  EXPECT_EQ(testsupport::read_file(manual()).find("ID=\"20\""), std::string::npos);
  EXPECT_EQ(sndscale().at(kFirst).at("foE"), "");
}

TEST_F(Overlay, RefusedManualFileIsReportedAndKept) {
  const std::string bad = "<SAORecordList><SAORecord ScalerType=\"manual\">";
  std::ofstream(manual(), std::ios::binary) << bad;
  ASSERT_EQ(run("Enter Enter s" + text("bad") + "Esc y").status, 2);
  EXPECT_EQ(message("bad").rfind("Manual scaling " + manual().string() + " not used: ", 0), 0u)
      << message("bad");
  EXPECT_EQ(box("bad").at("").value, "Autoscaled");
  EXPECT_EQ(testsupport::read_file(manual()), bad);
  sndscale();
  EXPECT_NE(last_err_.find("manual scaling not used"), std::string::npos) << last_err_;

  ASSERT_EQ(run("Enter Enter s w" + text("w") + "Esc y").status, 2);
  EXPECT_NE(message("w").find("The refused file is kept as"), std::string::npos) << message("w");
  EXPECT_EQ(testsupport::read_file(manual().string() + ".bad"), bad);
  EXPECT_TRUE(validates(manual()));
}

TEST_F(Overlay, ScalingFolderAndAFolderThatCannotBeWritten) {
  const fs::path folder = dir_ / "scaled";
  fs::create_directories(folder);
  const std::vector<std::string> env = {"SNDSCALEDIR=" + folder.string()};
  ASSERT_EQ(run("Enter Enter s w" + text("w") + "Esc y", env).status, 2);
  const fs::path there = folder / (std::string(kFirst) + ".sao.xml");
  EXPECT_EQ(message("w"), "Manual scaling saved to " + there.string());
  EXPECT_TRUE(fs::exists(there));
  EXPECT_FALSE(fs::exists(manual()));
  EXPECT_EQ(sndscale(env).at(kFirst).at("foF2_manual"), "1");
  EXPECT_EQ(sndscale().at(kFirst).at("foF2_manual"), "");

  const fs::path missing = dir_ / "missing";
  ASSERT_EQ(run("Enter Enter s w" + text("w") + "Esc y", {"SNDSCALEDIR=" + missing.string()})
                .status,
            2);
  EXPECT_EQ(message("w").rfind("Cannot write " + (missing / (std::string(kFirst) + ".sao.xml")).string(), 0), 0u)
      << message("w");
}

TEST_F(Overlay, MapShowsTheDriftAndManualScalingStaysOnTheIonogram) {
  const Outcome r = run("Enter Enter F3" + shot("map") + "s" + shot("drift") + "m" + text("m") +
                        "Esc y");
  ASSERT_EQ(r.status, 2) << r.err;
  EXPECT_FALSE(same_below_messages("map", "drift"));
  EXPECT_EQ(message("m"), "Manual scaling works on the ionogram (F3).");
}

}  // namespace
}  // namespace nr::testing
