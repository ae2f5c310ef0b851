// What the printing routines share within the module: the status reduction.
#pragma once

#include <array>
#include <cstdint>

#include "print.h"

namespace nr::printing {

// The BIOS status byte with only its problem bits, the selected bit turned into "not selected".
inline int16_t reduce_status(int bios_status) {
  return int16_t((bios_status & 0x3F) ^ 0x10);
}

}  // namespace nr::printing
