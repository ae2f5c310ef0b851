// Scaling a sounding file or a file image in memory: its pulse sets read by the sounding reader
// and fed to the scaler; a file the reader refuses or a sounding of a mode the scaler does not
// read gives its reason instead.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "scaler.h"

namespace snd::scaler {

enum class FileStatus { Scaled, NotScalable, Refused };

struct FileOutcome {
  FileStatus status = FileStatus::Refused;
  std::string message;  // why it was refused or not scaled
  Sct sct;              // the header, when it could be read
  ScaleResult result;   // when scaled
  int pulse_sets = 0;
};

FileOutcome scale_file(const std::string& path, const Settings& settings = {});
FileOutcome scale_bytes(std::span<const uint8_t> bytes, const Settings& settings = {});

}  // namespace snd::scaler
