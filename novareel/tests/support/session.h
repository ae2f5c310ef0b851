// Running novareel headless from a test: a scratch directory with data files, the program run
// with a key script and environment, and the text dumps and screenshots it left.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/png.h"

namespace nr::testing {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out, err;
};

using testsupport::Image;
using testsupport::read_png;

// Screen colours of the palette as the viewer sets it (0xRRGGBB).
constexpr uint32_t kGreen = 0x00AA00;      // 2
constexpr uint32_t kRed = 0xFF0079;        // 4, changed by the viewer
constexpr uint32_t kMagenta = 0xAA00AA;    // 5
constexpr uint32_t kGrey = 0xAAAAAA;       // 7
constexpr uint32_t kLightBlue = 0x5555FF;  // 9
constexpr uint32_t kLightRed = 0xFF5555;   // 12
constexpr uint32_t kYellow = 0xFFFF55;     // 14

class Session : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  // Runs novareel with the keys of a script; env entries NAME=value (NAME= unsets). FONTS,
  // DATADIR (the data folder) and UTILDIR (the installed help file's folder) are set unless
  // given.
  Outcome run(const std::string& keys, std::vector<std::string> env = {},
              const std::vector<std::string>& args = {});

  // Script tokens that dump the screen's text / take a screenshot under name, after a short
  // wait: keys reach the program's queue at any poll, so without it a dump could be taken
  // before the program has acted on the key before it.
  std::string text(const std::string& name) const;
  std::string shot(const std::string& name) const;
  // The rows of a text dump (from 1: rows()[0] is screen row 1).
  std::vector<std::string> rows(const std::string& name) const;
  // The message window's two text rows, trailing blanks dropped, joined by "|" (the second
  // left out when blank).
  std::string message(const std::string& name) const;
  // Row r (from 1) of a text dump, trailing blanks dropped.
  std::string row(const std::string& name, int r) const;
  // The pixels of a colour in the message window's text area of a screenshot.
  int message_pixels(const std::string& shot_name, uint32_t colour) const;

  // Writes a file into the data folder.
  void write_data(const std::string& name, const std::vector<uint8_t>& bytes) const;
  // Writes the sample soundings of sndsynth into the data folder; with names, only those stay.
  void write_samples(const std::vector<std::string>& only = {}) const;

  fs::path dir_;
  fs::path data_;
};

// The bytes of a small valid sounding: n_sets pulse sets of `echoes` echoes.
std::vector<uint8_t> sounding(int n_sets = 3, int echoes = 5, uint16_t pct_count = 0);

}  // namespace nr::testing
