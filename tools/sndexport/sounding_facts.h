// What the exporter reads of a sounding beside its drawing: the header (for the pictures'
// metadata) and whether the file is whole (the watch mode makes only whole soundings the latest
// picture, since a file still being written is drawn with what it holds so far).
#pragma once

#include <optional>
#include <string>

#include "sounding.h"

namespace sndexport {

struct SoundingFacts {
  std::optional<snd::Sct> sct;  // none when the file is not a readable sounding
  // The pulse-set records, walked by their length words from the end of the SCT as the viewer
  // walks them, end exactly at the end of the file, and their number is the SCT's count of PCTs
  // (where it gives one).
  bool whole = false;
};

SoundingFacts inspect_sounding(const std::string& path);

}  // namespace sndexport
