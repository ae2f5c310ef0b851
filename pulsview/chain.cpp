// Walks of the pulse-set chain of the open file: the checked count with its progress dots and
// warnings, the locate operation, and the gains-ratio scan of the first pulse set.
#include <algorithm>

#include "platform/dos.h"
#include "platform/gfx.h"
#include "pulsview.h"

namespace pv {

namespace {

bool set_position(FILE* f, int32_t pos) {
  return pos >= 0 && std::fseek(f, pos, SEEK_SET) == 0;
}

// Size or position error while counting: the warning, then a key.
void count_error(snd::ChainProblem problem, long excess) {
  snd::wselect(kWinEcho);
  colour(kBlinkRed);
  snd::wprintf("WARNING");
  colour(kRed);
  if (problem == snd::ChainProblem::SizeError) {
    snd::wprintf(" - File Size Error \nProbable File Corruption\n");
    snd::wprintf(" Size error of %ld bytes \n", excess);
  } else {
    snd::wprintf(" - FSetPos Error   \nProbable File Corruption\n");
  }
  snd::wprintf("PCT count stopped at last valid PCT\n");
  snd::wprintf("\n\nPress a Key");
  while (dos::getch() == 0) {
  }
  snd::wclear(kWinEcho);
  snd::wselect(kWinPage);
}

}  // namespace

bool is_gainratio_sounding(const snd::Sct& sct) {
  return sct.schedule_name.compare(0, 7, "GAINRAT") == 0;
}

int receivers_on_show(const snd::Sct& sct) {
  return sct.scenarios[0].n_adcs / 2 == 4 ? 4 : 2;
}

uint16_t countpcts(FILE* f) {
  const snd::ChainCount c =
      snd::count_chain_checked(f, pass.sct.length, pass.filesize, [](int) { snd::wprintf("."); });
  if (c.problem != snd::ChainProblem::None) count_error(c.problem, c.excess);
  // The count is a 16-bit number; a longer chain counts as the largest.
  return static_cast<uint16_t>(std::min<int32_t>(c.count, UINT16_MAX));
}

int32_t findpct(FILE* f, int k) {
  return snd::locate_pset(f, pass.sct.length, k);
}

void gainratios(FILE* f, float ratio[4]) {
  float hi[8] = {}, lo[8] = {};
  for (int i = 0; i < 4; ++i) ratio[i] = 0.0f;

  const int32_t first = findpct(f, 0);
  if (!set_position(f, first)) return;
  uint8_t raw[kPctSize] = {};
  if (std::fread(raw, 1, kPctSize, f) != kPctSize) std::fill(std::begin(raw), std::end(raw), 0);
  const snd::Pct pct = snd::decode_pct(std::span<const uint8_t, kPctSize>(raw, kPctSize));
  if (!set_position(f, findpct(f, pct.index) + kPctSize)) return;

  const bool eight = pass.sct.scenarios[0].n_adcs == 8;
  const int used = eight ? 8 : 4;
  // The record needs at least the eight samples of pulse 0; missing words read as 0.
  std::vector<uint8_t> rec(std::max<size_t>(2u * pass.echowords, 18), 0);
  for (int m = 1; m < pct.n_echoes; ++m) {
    if (std::fread(rec.data(), 1, 2u * pass.echowords, f) != 2u * pass.echowords) {
      // A short read leaves what the buffer held.
    }
    for (int i = 0; i < used; ++i) {
      const float s = static_cast<int16_t>(rec[2 + 2 * i] | (rec[3 + 2 * i] << 8));
      hi[i] = std::max(hi[i], s);
      lo[i] = std::min(lo[i], s);
    }
  }
  for (int k = 0; k < used / 2; ++k) {
    const float ry = hi[2 * k + 1] - lo[2 * k + 1];
    ratio[k] = hi[2 * k + 1] == lo[2 * k + 1] ? -1.0f : (hi[2 * k] - lo[2 * k]) / ry;
  }
}

}  // namespace pv
