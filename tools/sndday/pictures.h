// sndday's pictures of a time span: the scaled characteristics against UT, the
// frequency-time-intensity and range-time-intensity pictures, and the stacked ionograms.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "canvas.h"
#include "day_data.h"
#include "plot.h"

namespace sndday {

// The characteristics of one sounding as the pictures use them (from the scaler or from a
// scaled CSV): value NaN where there is none.
struct SeriesPoint {
  int64_t time = 0;
  std::array<double, snd::scaler::kCharacteristicCount> value;
  std::array<double, snd::scaler::kCharacteristicCount> confidence;
  std::array<bool, snd::scaler::kCharacteristicCount> manual{};
};
SeriesPoint series_point(const snd::scaler::Record& r);

// A span of time and what lies in it.
struct Span {
  int64_t start = 0, end = 0;  // UT seconds, [start, end)
  std::string station;
  std::string title_date;       // "2024-03-21", or "2024-03-21 to 2024-03-23"
  std::vector<SeriesPoint> series;       // by time
  std::vector<const Sounding*> soundings;  // by time; empty when drawn from CSVs
};

// Confidence below which a point is drawn faint.
inline constexpr double kFaintBelow = 0.5;

// The world limits and layout of the pictures (exposed so that tests can find a sounding's
// pixels).
struct Layout {
  double width_pt = 7 * kPointsPerInch, height_pt = 5 * kPointsPerInch;
};

bool draw_characteristics(const Span& span, Format format, const std::string& path,
                          std::string& error);
bool draw_fti(const Span& span, Format format, const std::string& path, std::string& error);
bool draw_rti(const Span& span, const Band& band, Format format, const std::string& path,
              std::string& error);

// A picture of one sounding, 640 x 480 RGB rows (novareel's ionogram), or empty when it cannot
// be drawn; given by the caller so this file needs no display code.
using IonogramRenderer = std::function<std::vector<uint8_t>(const std::string& path)>;
// A 640 x 480 RGB picture reduced 4 times each way: each 4 x 4 block becomes its most frequent
// colour other than black (the screen's background), or black, so single echo dots stay.
inline constexpr int kReduction = 4;
std::vector<uint8_t> reduce_ionogram(const std::vector<uint8_t>& rgb);
// Where the i-th small ionogram stands in the PNG, in dots: left, top (160 x 120 dots).
struct CellDots {
  int x, y;
};
CellDots stacked_cell(std::size_t i);

// One small ionogram per `every` seconds (the first sounding of each step), side by side, each
// the reduced picture at one point a dot of the PNG.
bool draw_stacked(const Span& span, int64_t every, const IonogramRenderer& render, Format format,
                  const std::string& path, std::string& error);

// The panels of the frequency-time picture, for tests: E-O, E-X, F-O, F-X.
struct FtiPanels {
  std::array<Panel, 4> panels;
};
FtiPanels fti_layout(const Span& span);
Panel rti_layout(const Span& span, const Band& band);

// Hours of t since the span's start.
double span_hours(const Span& span, int64_t t);

}  // namespace sndday
