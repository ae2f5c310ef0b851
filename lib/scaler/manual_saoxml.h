// Manual scaling records: the values an operator set or accepted for one sounding, kept as an
// SAOXML 5.0 document with ScalerType "manual" in NAME.sao.xml (beside the sounding or in a
// scaling folder). Writing, reading back with the checks of the format's rules, and putting the
// manual values in place of the autoscaler's.
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "output.h"
#include "scaler.h"

namespace snd::scaler {

// The characteristics an operator marks by hand, in the order of their keys.
inline constexpr Characteristic kManualCharacteristics[] = {
    Characteristic::foF2, Characteristic::fxF2, Characteristic::foE,  Characteristic::foF1,
    Characteristic::hpF,  Characteristic::hpE,  Characteristic::fmin};
bool hand_scaled(Characteristic c);

// One value of a manual record: validated when the operator accepted the autoscaler's value
// unchanged, edited otherwise.
struct ManualValue {
  double value = NAN;
  bool validated = false;
  bool has() const { return !std::isnan(value); }
};

struct ManualScaling {
  std::array<ManualValue, kCharacteristicCount> values;
  ManualValue& operator[](Characteristic c) { return values[static_cast<std::size_t>(c)]; }
  const ManualValue& operator[](Characteristic c) const {
    return values[static_cast<std::size_t>(c)];
  }
};

// The suffix of manual files: "95123000.SND" has "95123000.SND.sao.xml".
inline constexpr std::string_view kManualSuffix = ".sao.xml";
bool is_manual_file_name(std::string_view name);
// The manual file of a sounding: in dir when dir is not empty, else beside the sounding.
std::string manual_path(const std::string& sounding_path, const std::string& dir);

// The SAOXML document of a manual record; header gives the time, station and stepping (its
// result's values are not written).
inline constexpr const char* kManualScalerName = "novareel";
std::string manual_saoxml_document(const Record& header, const ManualScaling& m);

// A manual document read back: the values, or why it does not parse or keep the format's rules.
struct ManualParse {
  std::optional<ManualScaling> scaling;
  std::string error;
};
ManualParse parse_manual_saoxml(std::string_view text);

enum class ManualFileStatus { Absent, Read, Invalid };
struct ManualFile {
  ManualFileStatus status = ManualFileStatus::Absent;
  std::string path;   // the file looked at (read, or refused)
  ManualScaling scaling;
  std::string error;  // Invalid: why
};
// The manual file of a sounding: in dir first (when not empty), then beside the sounding.
ManualFile find_manual_file(const std::string& sounding_path, const std::string& dir);
ManualFile read_manual_file(const std::string& path);

// Writes a document whole (a temporary file renamed over the old one); the error text or "".
std::string write_text_file(const std::string& path, const std::string& text);

// The result with the manual record's values in place of the autoscaler's: the characteristics
// the operator marks by hand come from the record alone (one it lacks has no value), others the
// record gives replace the autoscaler's. Returns which values are manual.
std::array<bool, kCharacteristicCount> apply_manual(ScaleResult& result, const ManualScaling& m);

// The manual file of the sounding r.file (in dir first, then beside it) put in place of the
// autoscaler's values of r, their origin marked (edited or validated). Returns "", or why a
// manual file that is there was not used ("PATH: manual scaling not used: REASON").
std::string use_manual_scaling(Record& r, const std::string& dir);

}  // namespace snd::scaler
