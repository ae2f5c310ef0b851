// Reading the characteristics back from sndscale's CSV (a header row naming the columns, one
// row per sounding), so that long spans are drawn without scaling again.
#pragma once

#include <string>
#include <vector>

#include "pictures.h"

namespace sndday {

struct CsvSeries {
  std::vector<SeriesPoint> points;
  std::vector<std::string> stations;  // per point
};

// Appends the rows of one CSV file; false with the reason (file and line) in error.
bool read_scaled_csv(const std::string& path, CsvSeries& out, std::string& error);

// The fields of one CSV line (quoted fields with doubled quotes).
std::vector<std::string> csv_fields(const std::string& line);

}  // namespace sndday
