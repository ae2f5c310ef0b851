// A sounding's header and what the reader found wrong with it, in the viewer's words, for the
// sounding page and /api/sounding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sounding.h"

namespace sndserve {

struct SoundingInfo {
  std::string name;
  std::optional<snd::Sct> sct;   // none when the header could not be read
  std::string refused;           // why it could not be opened, when it could not
  uint64_t size = 0;
  uint16_t pulse_set_count = 0;  // on the chain
  int pulse_sets_read = 0;       // whole, before any damage
  int echoes = 0;
  std::vector<std::string> warnings;
};

SoundingInfo read_sounding_info(const std::string& path, const std::string& name);

}  // namespace sndserve
