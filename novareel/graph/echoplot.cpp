// The echo plot routines: dots of frequency sweeps and stepped ranges, the P-mode sweeps of
// range and phase and of amplitude, the K-mode phase sweep, the frequency legend and the trace
// buffer through which old sweep points are erased.
#include "echoplot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/gfx.h"
#include "sndgio.h"

namespace nr {

namespace {

// Word i of an echo record, 0 where the record is too short.
inline int16_t word(std::span<const int16_t> rec, size_t i) {
  return i < rec.size() ? rec[i] : int16_t{0};
}

// The records the routines may read: at most count and max_points, and no more than the span
// holds whole.
size_t records(const EchoContext& s, std::span<const int16_t> echoes, uint16_t count) {
  if (echoes.data() == nullptr || count == 0 || s.max_points <= 0 || s.words_per_echo <= 0)
    return 0;
  const size_t whole = echoes.size() / static_cast<size_t>(s.words_per_echo);
  return std::min({static_cast<size_t>(count), static_cast<size_t>(s.max_points), whole});
}

inline std::span<const int16_t> record(const EchoContext& ec, std::span<const int16_t> echoes,
                                       size_t e) {
  const size_t w = static_cast<size_t>(ec.words_per_echo);
  return echoes.subspan(e * w, w);
}

int16_t advance(int16_t pos) {
  return static_cast<int16_t>(pos + 1 >= kSweepPositions ? 0 : pos + 1);
}

// True when frequency k owns a block of the trace buffer.
bool has_trace_block(const EchoPlotState& plots, int k) {
  return k >= 0 && static_cast<size_t>(k) * 400 + 400 < plots.trace_buf.size();
}

void set_pixel(TracePoint p) {
  gfx::setpixel(p.x, p.y);
}

}  // namespace

int16_t legend_row(const char* textmode) {
  long row = 1;
  if (textmode != nullptr) {
    int r = 0;
    if (std::sscanf(textmode, "%i", &r) == 1) row = r;
  }
  return static_cast<int16_t>(std::clamp(row + 1, -32768L, 32767L));
}

bool plot_legend(EchoPlotState& plots, const snd::Sct& sct, int16_t row) {
  const int16_t colour = gfx::gettextcolor();
  gfx::settextposition(row, 0);
  int n = 0;
  for (; n < 10 && sct.freq_table[n] != 0; ++n) {
    gfx::settextcolor(kFreqColours[n]);
    snd::wprintf("%3.1f ", sct.freq_table[n] * 1e-6);
  }
  gfx::settextcolor(colour);
  try {
    plots.trace_buf.assign(static_cast<size_t>(n + 1) * kSweepPositions, TracePoint{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void plot_echo_dots(const EchoContext& ec, int32_t freq, std::span<const int16_t> echoes,
                    uint16_t count, const graphdesc* g) {
  if (g == nullptr) return;
  const size_t n = records(ec, echoes, count);
  const int16_t px = graph_xpix(*g, freq * 0.0001);
  // echo_colour finds only the sample phases the site's colour formula reads (samples 0 and 1
  // away from a "TR" site).
  int16_t colour = -1;
  for (size_t e = 0; e < n; ++e) {
    const auto rec = record(ec, echoes, e);
    const auto c = static_cast<int16_t>(snd::echo_colour(ec.codes, rec));
    if (c != colour) gfx::setcolor(colour = c);
    gfx::setpixel(px, graph_ypix(*g, snd::range_bin(rec) * snd::kKmPerBin));
  }
}

void plot_echo_dots_stepped(const EchoContext& ec, int32_t freq, std::span<const int16_t> echoes,
                            uint16_t cram_rate, int16_t tik, uint16_t count, const graphdesc* g) {
  if (g == nullptr) return;
  const size_t n = records(ec, echoes, count);
  // 32-bit arithmetic as the sounder's software does it; wraps rather than overflows.
  const int32_t per_tik = cram_rate != 0 ? 3000000 / cram_rate : 0;
  const auto offset = static_cast<int32_t>(static_cast<int64_t>(per_tik) * tik);
  const int16_t px = graph_xpix(*g, freq * 0.0001);
  for (size_t e = 0; e < n; ++e) {
    const auto rec = record(ec, echoes, e);
    const int16_t i0 = word(rec, 1), q0 = word(rec, 2), i1 = word(rec, 3), q1 = word(rec, 4);
    double phi = 0;
    if (i0 != 0 && i1 != 0) phi = std::atan2(q1, i1) - std::atan2(q0, i0);
    if (phi > kRoundedPi) phi -= kRoundedTwoPi;
    if (phi < -kRoundedPi) phi += kRoundedTwoPi;
    gfx::setcolor(phi < 0 ? 10 : phi > 0 ? 12 : 14);
    gfx::setpixel(px, graph_ypix(*g, snd::range_bin(rec) * kSteppedKmPerBin + offset));
  }
}

void plot_pset_range_phase(const EchoContext& ec, EchoPlotState& s, int k, const graphdesc* g,
                           std::span<const int16_t> echoes, int first, uint16_t count) {
  if (first == 1) s.pset_pos = 0;
  if (g == nullptr || k < 0 || k >= 10) return;
  const size_t n = records(ec, echoes, count);
  const int16_t px = graph_xpix(*g, s.pset_pos);
  gfx::setcolor(kFreqColours[k]);
  for (size_t e = 0; e < n; ++e) {
    const auto rec = record(ec, echoes, e);
    const double theta = snd::wrap_phase(snd::iq_phase(word(rec, 2), word(rec, 1)));
    const int16_t py = graph_ypix(*g, snd::range_bin(rec) * snd::kKmPerBin + theta * kKmPerRadian);
    if (py < 0) gfx::setpixel(px, py);
  }
  s.pset_pos = advance(s.pset_pos);
  const int e = (s.pset_pos + 30) % 400;
  gfx::setcolor(e == 0 ? 7 : 0);
  const int16_t bar = graph_xpix(*g, e);
  gfx::moveto(bar, -1);
  gfx::lineto(bar, -409);
}

void plot_pset_amplitude(const EchoContext& ec, EchoPlotState& s, int k, const graphdesc* g,
                         std::span<const int16_t> echoes, uint16_t count) {
  if (g == nullptr || !has_trace_block(s, k) || k >= 10) return;
  const size_t n = records(ec, echoes, count);
  TracePoint* block = s.trace_buf.data() + static_cast<size_t>(k) * 400;
  for (size_t e = 0; e < n; ++e) {
    const auto rec = record(ec, echoes, e);
    gfx::setcolor(kFreqColours[k]);
    const int i0 = std::abs(int{word(rec, 1)}), q0 = std::abs(int{word(rec, 2)});
    const int a = std::max(i0, q0) + (std::min(i0, q0) >> 1);
    const TracePoint p{graph_xpix(*g, snd::range_bin(rec) * snd::kKmPerBin), graph_ypix(*g, a)};
    gfx::setpixel(p.x, p.y);
    block[s.amp_pos[k]] = p;
    gfx::setcolor(0);
    s.amp_pos[k] = advance(s.amp_pos[k]);
    set_pixel(block[s.amp_pos[k]]);
  }
  s.amp_pos[k] = 0;
  set_pixel(block[0]);
}

void plot_kphase(const EchoContext& ec, EchoPlotState& s, int k, const graphdesc* g,
                 std::span<const int16_t> echoes, uint16_t count) {
  if (g == nullptr) return;
  if (k == 0) s.k_pos = advance(s.k_pos);
  if (!has_trace_block(s, k) || k >= 10) return;
  TracePoint p{};
  if (count != 0 && echoes.data() != nullptr && ec.words_per_echo > 0 && ec.max_points > 0) {
    const auto first = echoes.first(std::min(echoes.size(), size_t(ec.words_per_echo)));
    const double phi = snd::k_phase(ec.codes, first);
    p = {graph_xpix(*g, s.k_pos), graph_ypix(*g, phi * 0.5)};
    gfx::setcolor(kFreqColours[k]);
    gfx::setpixel(p.x, p.y);
  }
  TracePoint* block = s.trace_buf.data() + static_cast<size_t>(k) * 400;
  block[s.k_pos] = p;
  gfx::setcolor(0);
  set_pixel(block[(s.k_pos + 30) % 400]);
}

}  // namespace nr
