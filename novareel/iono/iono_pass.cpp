// One drawing pass over a sounding's pulse sets: the choice of plot routine by mode and plot
// type, the frequency index of fixed-frequency soundings and the K-mode stepping over pulse
// sets the file lacks.
#include <algorithm>
#include <cstdint>

#include "echoplot.h"
#include "iono.h"

namespace nr {

namespace {

constexpr int kNoFrequency = 10;

// The next frequency of the K-mode cycle: the table's leading run of nonzero entries.
int next_frequency(const snd::Sct& sct, int k) {
  const int next = k + 1;
  return next >= 10 || sct.freq_table[next] == 0 ? 0 : next;
}

}  // namespace

IonoPass::IonoPass(ViewerCore& v, const snd::Sct& sct, graphdesc* g, int16_t pmode_type,
                   const EchoContext& echo, EchoPlotState& plots)
    : v_(v),
      sct_(sct),
      g_(g),
      pmode_type_(pmode_type),
      echo_(echo),
      plots_(plots),
      letter_(mode_letter(sct)),
      stepped_(stepped_range(sct)) {
  if (stepped_ && sct.scenarios[1].cram_clock == 0)
    show_message(v_, "CRAM clock is 0: stepped ranges drawn without their offsets.", 14);
}

void IonoPass::step_missing(int32_t tik) {
  const int64_t pulses = sct_.pulses_per_set;
  if (pulses == 0) {
    if (!warned_pulses_)
      show_message(v_, "Pulses per set is 0: missing pulse sets are not stepped over.", 14);
    warned_pulses_ = true;
    return;
  }
  int64_t steps = (tik - expected_tik_ + pulses - 1) / pulses;
  expected_tik_ += steps * pulses;
  // After at most ten steps k runs through its cycle, and the sweep state then repeats every
  // cycle x 401 steps; a long gap is stepped over by its remainder only.
  int cycle = 1;
  while (cycle < 10 && sct_.freq_table[cycle] != 0) ++cycle;
  const int64_t period = static_cast<int64_t>(cycle) * kSweepPositions;
  const int64_t settled = 10 + period;
  if (steps > settled + period) steps = settled + (steps - settled) % period;
  for (int64_t i = 0; i < steps; ++i) {
    k_ = next_frequency(sct_, k_);
    plot_kphase(echo_, plots_, k_, g_, {}, 0);
  }
}

void IonoPass::plot(const snd::Pct& pct, std::span<const int16_t> echoes) {
  if (static_cast<int16_t>(pct.mean_noise) <= 0) return;
  switch (letter_) {
    case 'P': {
      const int k = freq_index(pct.base_freq, sct_);
      if (k == kNoFrequency) return;  // a frequency outside the table has no colour or trace
      k_ = k;
      if (pmode_type_ == 0)
        plot_pset_range_phase(echo_, plots_, k, g_, echoes, first_, pct.n_echoes);
      else
        plot_pset_amplitude(echo_, plots_, k, g_, echoes, pct.n_echoes);
      first_ = 0;
      break;
    }
    case 'I':
    case 'B':
      if (stepped_)
        plot_echo_dots_stepped(echo_, pct.base_freq, echoes, sct_.scenarios[1].cram_clock,
                               static_cast<int16_t>(pct.tik), pct.n_echoes, g_);
      else
        plot_echo_dots(echo_, pct.base_freq, echoes, pct.n_echoes, g_);
      break;
    case 'K': {
      if (pct.tik > expected_tik_) step_missing(pct.tik);
      expected_tik_ += sct_.pulses_per_set;
      const int k = freq_index(pct.base_freq, sct_);
      if (k == kNoFrequency) return;
      k_ = k;
      plot_kphase(echo_, plots_, k, g_, echoes, pct.n_echoes);
      break;
    }
    default:
      raise_fatal(v_, {kFatalUnknownMode, sct_.mode, __LINE__, "NR_IONO"});
  }
}

}  // namespace nr
