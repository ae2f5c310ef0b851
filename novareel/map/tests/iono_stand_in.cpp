// Stand-in for the ionogram display's data-link interface while the map is built without it:
// no ionogram has been drawn, and frequency indices come from the SCT's table.
// iono.h uses the SCT record without including it.
#include "iono.h"
#include "sounding.h"

namespace nr {

IonoLimits iono_limits() {
  return {};
}

int freq_index(int32_t base_freq, const snd::Sct& sct) {
  const int32_t hz = base_freq * 100;
  for (int k = 0; k < 10; ++k)
    if (sct.freq_table[k] == hz) return k;
  return 10;
}

}  // namespace nr
