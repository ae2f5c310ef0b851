// The scaler's output formats: CSV (one row per sounding), JSON (values, letters, traces and
// flags) and SAOXML 5.0 (one SAORecordList, one SAORecord per sounding).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "scaler.h"

namespace snd::scaler {

struct Station {
  std::string code;  // URSI code
  std::string name;
  double latitude = NAN;   // degrees north
  double longitude = NAN;  // degrees east, -180..360
};

// The station of a sounding from its SCT: the site code as code and name, the position from
// the hemisphere letters and degrees, minutes and seconds.
Station station_of(const Sct& sct);

// Where a written value comes from: the autoscaler, or an operator who changed it or accepted it.
enum class ValueOrigin { Auto, Edited, Validated };

// What another module adds to a record as written (the true-height profile), each written as it
// stands: CSV columns (each led by a comma), JSON members (each led by ",\n"), SAOXML
// characteristics (and how many) and elements after the TraceList.
struct RecordExtras {
  std::string csv;
  std::string json;
  std::string saoxml_characteristics;
  int saoxml_characteristic_count = 0;
  std::string saoxml_after_traces;
};

// One scaled sounding as written.
struct Record {
  std::string file;
  int64_t time = 0;  // seconds since 1970 (UTC) of the first pulse
  Station station;
  std::string mode;
  ScaleResult result;
  // Values an operator set or accepted: the CSV's "<column>_manual" columns hold "1" for them,
  // SAOXML gives them Flag "edited" or "validated".
  std::array<ValueOrigin, kCharacteristicCount> origin{};
  // Not empty: a manual record (SAOXML ScalerType "manual" with this ManualScaler Name).
  std::string manual_scaler;
  // What other modules add (the true-height profile).
  RecordExtras extras;
};

// "2024-03-21T00:15:00Z".
std::string iso_time(int64_t t);

// The CSV header line (with the extras' columns, each led by a comma) and one row (each ends in
// "\n").
std::string csv_header(std::string_view extra_columns = {});
std::string csv_row(const Record& r);

// The JSON document of the records: {"soundings": [...]}.
std::string json_document(std::span<const Record> records);

// Name and version of the scaler as written in SAOXML's AutoScaler.
inline constexpr const char* kAutoScalerName = "sndscale";
// The SAOXML 5.0 document of the records.
std::string saoxml_document(std::span<const Record> records);

}  // namespace snd::scaler
